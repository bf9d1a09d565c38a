#pragma once

#include "widgets/picker.h"

#include "core/money.h"

#include <functional>

// The level window "会员等级设置", opened from the member dialog: it lists
// the member levels, adds, edits and deletes them, and hands the chosen
// level's name and discount to its opener. The default level "无卡顾客" can be
// neither edited nor deleted.
class TFdj1 : public Picker
{
    Q_OBJECT
public:
    using LevelChosen = std::function<void(const QString &dj, Money zk)>;

    explicit TFdj1(QWidget *parent = nullptr);

    // Runs the window for `opener`; `chosen` receives the level chosen.
    static bool pick(QWidget *opener, LevelChosen chosen);

    static QString defaultLevel() { return QStringLiteral("无卡顾客"); }

    void openLevels();  // on showing
    void addLevel();    // xin
    void editLevel();   // N1
    void deleteLevel(); // chu, N2
};
