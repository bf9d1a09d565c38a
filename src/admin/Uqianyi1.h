#pragma once

#include "Usjksz1.h"

// 迁移到服务器: copies the shop's file into an empty database on a server
// (every table, checked by row counts and amount sums) and, once it is
// there, sets this computer to work on the server from its next start. The
// file is kept as it is.
class TFqianyi1 : public TFsjksz1
{
    Q_OBJECT
public:
    // `file`: the shop's database file being moved.
    TFqianyi1(QWidget *parent, const QString &file, const QString &shopFolder = {});

    void migrate();

private:
    QString m_file;
    QString m_shopFolder;
};
