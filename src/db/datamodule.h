#pragma once

#include "connection.h"
#include "dataset.h"

#include <QObject>
#include <QString>
#include <memory>

// The data module: the one connection to the shop's database, the shop
// settings row kept open for the whole run, and one shared query per table.
// A window works on a table by giving its shared query a new statement; every
// grid bound to that query then shows the new result.
class TDM1 : public QObject
{
    Q_OBJECT
public:
    // Opens the database at `path`; isReady() tells whether that worked.
    explicit TDM1(const QString &path, QObject *parent = nullptr);
    ~TDM1() override;

    bool isReady() const { return m_ready; }
    QString errorText() const { return m_error; }

    Connection ADOC1;
    // The shop settings, open for the whole run.
    Dataset ATdanwei1;

    Dataset AQghs1, AQsp1, AQyg1, AQkh1, AQlb1, AQcgfx1, AQkcfx1, AQyffx1, AQszfx1, AQxsz1, AQxsc1,
        AQxsfx1, AQcgtj1, AQxstj1, AQxstj2, AQfkfx1, AQysfx1, AQskfx1, AQszxm1, AQyhsz1, AQquanxian1,
        AQrklx1, AQdw1, AQzp1, AQduihuan1, AQdj1, AQrkfx1, AQczfx1;

    // Every shared query, for loops over all of them.
    QList<Dataset *> sharedQueries();
    // A shared query by its name ("AQkh1"), or nullptr.
    Dataset *query(const QString &name);

    // Opens ATdanwei1 again after the connection was closed and reopened.
    bool reopenSettings();

private:
    bool m_ready = false;
    QString m_error;
};

// The one data module of the running program.
extern TDM1 *DM1;
