#pragma once

#include "reports/reportengine.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Dataset;
class QWidget;

// The list report forms: a paginated A4 table with the shop's print heading,
// a framed row of column titles, one ruled line per record, an optional total
// line and the page number. The layouts are one table; every list
// window prints through preview() with its own heading, fields, titles and
// totals.
namespace ReportForms {

enum class Form {
    TFdyghs1, TFdykh1, TFdyzp1, TFdysp1, TFdykc1, TFdydui1, TFdyyffx1, TFdyczfx1,
    TFdycgfx1, TFdyszfx1, TFdyfkfx1, TFdyxsgl1, TFdycgtj1, TFdyxstj1, TFdyxstj2,
    TFdykhls1, // a member's account history
    TFdyyyrb1, // the day's takings
};

// One column: its title (label QRL + n), its data text (QRD + n), the data's
// alignment and its right boundary in pixels at 96 dpi.
struct Column
{
    QString title;
    int number = 0; // n of QRLn / QRDn
    Qt::Alignment align = Qt::AlignLeft;
    int right = 0;
};

struct Layout
{
    Form form;
    QString name;              // "TFdyghs1"
    QList<Column> columns;     // left to right; the first starts at 0
    QList<int> totalsUnder;    // e1, e2, e3: the column numbers they stand under
    QString totalCaption;      // "总计", "总　　计"; empty when there are no totals
    bool totalCaptionLeft = false;
};

// The table of the layouts.
const QList<Layout> &layouts();
const Layout &layout(Form form);

// What a caller puts into a form before printing.
struct Request
{
    Form form = Form::TFdyghs1;
    QString headingSuffix;                 // "厂商信息表"
    QHash<QString, QString> fields;        // "QRD1" -> "mc"
    QHash<QString, QString> titles;        // replaced captions: "QRL3" -> "顾客"
    QStringList totals;                    // e1, e2, e3 as the caller shows them; empty: summed here
    std::optional<QString> groupTitle;     // statistics forms: the grouping column's title, if shown
    std::optional<QString> shopHeading;    // instead of danwei.mcdy
};

// The list windows that print, each with its form, heading and fields.
enum class Caller {
    TFghs1, TFkh1, TFtixing1, TFzp1, TFkcfx1Gifts, TFsp1, TFkcfx1Stock, TFduihuan1,
    TFyffx1, TFysfx1, TFczfx1, TFcgfx1, TFrkfx1, TFxsfx1, TFszfx1, TFfkfx1, TFskfx1,
    TFxsgl1, TFcgtj1, TFxstj1, TFxstj2, TFkhls1, TFyyrb1,
};

// The request of a caller, with the totals from its status bar.
Request request(Caller caller, const QStringList &totals = {});

// The print heading `danwei`.`mcdy` of the open data module (opening the
// shop table when it is closed); empty without a data module.
QString shopHeading();

// The form filled in for the request, ready to lay out.
Rpt::Report build(const Request &request);
// The form laid out over the rows of the dataset.
Rpt::Rendered render(const Request &request, Dataset &dataset);

// Fills the form, binds it to the dataset and previews it modally: the
// consumption statistics form in the engine's standard preview, every other
// form in TFdyPreview1.
void preview(const Request &request, Dataset &dataset, QWidget *parent);
inline void preview(Caller caller, Dataset &dataset, const QStringList &totals, QWidget *parent)
{
    preview(request(caller, totals), dataset, parent);
}

} // namespace ReportForms
