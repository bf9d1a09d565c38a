// Qt's own dialogs speak Chinese: the file dialog an operator meets when
// choosing a picture, a backup or an import file.
#include "app/translations.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(QtTranslations, FileDialogInChinese)
{
    ASSERT_TRUE(installQtTranslations()) << "qtbase_zh_CN.qm not found: is qt6-translations-l10n installed?";
    EXPECT_TRUE(installQtTranslations()) << "a second call keeps the one translator";
    QFileDialog d;
    d.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = d.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    EXPECT_TRUE(lookIn->text().contains(QStringLiteral("查找范围"))) << lookIn->text().toStdString();
    auto *name = d.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().contains(QStringLiteral("文件名"))) << name->text().toStdString();
}

} // namespace
