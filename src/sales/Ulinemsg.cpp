/*
 * Maps a line rule result to a message: Ok is silent; Failed is an error prefixed with the
 * caller's text; Invalid is information; NotOnBill and Posted are warnings.
 */
#include "Ulinemsg.h"

#include "widgets/msg.h"

bool showLineResult(QWidget *parent, const LineRules::Result &r, const QString &failure)
{
    switch (r.status) {
    case LineRules::Status::Ok:
        return true;
    case LineRules::Status::Failed:
        Msg::error(parent, failure + r.error);
        return false;
    case LineRules::Status::Invalid:
        Msg::info(parent, r.error);
        return false;
    case LineRules::Status::NotOnBill:
    case LineRules::Status::Posted:
        Msg::warn(parent, r.error);
        return false;
    }
    // A status outside the enum falls through to here and is refused with no message.
    return false;
}
