#pragma once

#include "linerules.h"

class QWidget;

// Shows a line rule's refusal or failure as the till and its line edit do;
// true when the rule went through.
bool showLineResult(QWidget *parent, const LineRules::Result &r, const QString &failure);
