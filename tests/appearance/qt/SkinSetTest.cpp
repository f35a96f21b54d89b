#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "appearance/Appearance.h"
#include "appearance/Ini.h"
#include "appearance/NcWindow.h"
#include "appearance/NeoCaption.h"
#include "appearance/qt/SkinSet.h"
#include "appearance/qt/Waiting.h"
#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "platform/Files.h"
#include "table/GameState.h"
#include "tests/appearance/StandInWindow.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

// Converts both the text written to the ini file and the text expected from it, so byte
// comparisons are made in the file's own encoding.
std::string Gbk(const std::string& utf8) {
    return Utf8ToGbk(utf8).value();
}

// A file whose every value differs from the defaults, in the dialog's own order.
const std::string kCustomFile =
    "[蓝鲸碧波窗口]\r\n激活窗体标题颜色= 255\r\n非激活窗体标题颜色= 65280\r\n"
    "活动菜单颜色= 16711680\r\n当前菜单颜色= 4\r\n非活动菜单颜色= 3\r\n菜单背景颜色= 5\r\n"
    "标题字体=黑体\r\n标题字号= 12\r\n菜单字体=楷体\r\n菜单字号= 14\r\n窗体背景= 6\r\n"
    "窗体皮肤文件=默认\r\n";

// Answers the next modal dialog (the colour dialog) from inside its loop.
void AnswerColorDialog(std::function<void(QColorDialog*)> answer) {
    // A zero timer fires when events are next processed, which is inside the modal dialog's own
    // loop. It must therefore be queued before the click that opens the dialog, because that click
    // doesn't return until the dialog closes. The lambda copies the callback, as this function has
    // returned by then.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        answer(dialog);
    });
}

// Each test gets a fresh fixture, but the game, the desk, the program folder and the painter are
// globals that SetUp replaces and TearDown has to release.
class SkinSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
        // The test's name is part of the folder name, so differently named tests don't share
        // files. Leftovers of an interrupted run are removed before the folder is built.
        folder =
            std::filesystem::temp_directory_path() /
            ("skinset-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "Skin");
        // Has to be read before the next line replaces it, as TearDown restores the program folder
        // from this copy.
        previousFolder = ProgramFolder();
        SetProgramFolder(folder);
        game.IniPath = (folder / "Velurio.ini").string();
        CaptionPainter = std::make_unique<cNeoCaption>();
        AttachBuiltIn(table, *CaptionPainter);
    }
    void TearDown() override {
        // A dialog that closed itself has already cleared the pointer, and deleting null does
        // nothing. One still open goes first, while the painter and the window it was given exist.
        delete dialog;
        // The painter is detached while the window still lives: the window is a fixture member and
        // is destroyed only after TearDown.
        if (CaptionPainter)
            CaptionPainter->Detach();
        CaptionPainter.reset();
        std::filesystem::remove_all(folder);
        SetProgramFolder(previousFolder);
    }

    // Binary mode keeps the line ends exactly as given. The temporary stream closes at the end of
    // the statement, so the file is complete when this returns.
    void WriteIni(const std::string& utf8) { std::ofstream(game.IniPath, std::ios::binary) << Gbk(utf8); }
    std::string IniBytes() const {
        std::ifstream in(game.IniPath, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The pointer is overwritten without deleting what it held, so an earlier dialog must be gone
    // before the next call.
    SkinSet* Open() {
        dialog = new SkinSet(&table, nullptr);
        dialog->show();
        return dialog;
    }
    // No event loop runs between test steps, so a dialog closed by the click would linger.
    // Delivering the deferred deletions here makes it vanish at once; after OK or Cancel the
    // button passed in is gone too.
    void Click(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Clicks the entry's place on the viewport, since item rectangles are given in viewport
    // coordinates. A failed size check leaves just this helper, not the calling test.
    void ClickSkin(const QString& entry) {
        const auto items = dialog->SkinList()->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        const QRect place = dialog->SkinList()->visualItemRect(items[0]);
        QTest::mouseClick(dialog->SkinList()->viewport(), Qt::LeftButton, {}, place.center());
    }
    // Writes a skin as text: the highest column and row index, then the pixels row by row. A 2 by
    // 2 skin of colour 0 starts with 1, 1, then "0,0" twice. Returns the full path, the form in
    // which the ini file stores a skin.
    std::string MakeSkin(const std::string& name, int w, int h, ColorRef caption) {
        std::ostringstream out;
        out << w - 1 << "\r\n" << h - 1 << "\r\n";
        for (int i = 0; i < w * h; ++i)
            out << caption << ((i + 1) % w ? "," : "\r\n");
        // A second picture in the same form, 70 by 10: indices 69 and 9, then 700 black pixels in
        // rows of 70.
        out << "69\r\n9\r\n";
        for (int i = 0; i < 700; ++i)
            out << 0 << ((i + 1) % 70 ? "," : "\r\n");
        std::ofstream(folder / "Skin" / name, std::ios::binary) << out.str();
        return (folder / "Skin" / name).string();
    }

    std::filesystem::path folder;
    std::filesystem::path previousFolder;
    test::RecordingScreen screen;
    test::StandInWindow table{WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, {0, 0, 792, 526}, true, 0};
    // Becomes null when the dialog is destroyed, which is how the tests tell that it has closed.
    QPointer<SkinSet> dialog;
};

TEST_F(SkinSetTest, ShowsItsControlsInPlaceFilledFromTheFile) {
    WriteIni(kCustomFile);
    MakeSkin("蓝天.Skn", 2, 2, 0);
    Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("外观设置选项"));
    EXPECT_EQ(dialog->size(), QSize(446, 278));
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Swatch order differs from file order: the file lists the current menu colour (4) before the
    // inactive one (3), while the swatches show the inactive one first.
    const ColorRef colours[kSwatchCount] = {255, 65280, 16711680, 3, 4, 5, 6};
    const char* captions[kSwatchCount] = {"窗口标题颜色-激活", "窗口标题颜色-非激活", "菜单颜色-激活",
                                          "菜单颜色-非激活",   "菜单颜色-当前选择",   "菜单背景颜色",
                                          "窗口背景颜色"};
    for (int k = 0; k < kSwatchCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(dialog->Swatch(k)->geometry(), QRect(22, 41 + 25 * k, 18, 17));
        EXPECT_EQ(dialog->Swatch(k)->Color(), colours[k]);
        // Captions are looked up by object name, so the dialog must keep naming them ColorCaption0
        // to ColorCaption6.
        auto* caption = dialog->findChild<QLabel*>(QStringLiteral("ColorCaption%1").arg(k));
        EXPECT_EQ(caption->text(), QString::fromUtf8(captions[k]));
        EXPECT_EQ(caption->pos(), QPoint(48, 43 + 25 * k));
        EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(0x40, 0x40, 0x40));
    }
    EXPECT_EQ(dialog->CaptionFontBox()->geometry(), QRect(200, 34, 142, 20));
    EXPECT_EQ(dialog->CaptionSizeBox()->geometry(), QRect(358, 34, 51, 20));
    EXPECT_EQ(dialog->MenuFontBox()->geometry(), QRect(200, 78, 143, 20));
    EXPECT_EQ(dialog->MenuSizeBox()->geometry(), QRect(358, 78, 51, 20));
    EXPECT_EQ(dialog->SkinList()->geometry(), QRect(201, 126, 207, 88));
    EXPECT_EQ(dialog->DefaultsButton()->geometry(), QRect(23, 227, 130, 24));
    EXPECT_EQ(dialog->DefaultsButton()->text(), QStringLiteral("恢复默认设置"));
    EXPECT_EQ(dialog->OkButton()->geometry(), QRect(243, 235, 82, 26));
    EXPECT_EQ(dialog->OkButton()->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog->CancelButton()->geometry(), QRect(340, 235, 82, 26));
    EXPECT_EQ(dialog->CancelButton()->text(), QStringLiteral("取消"));

    // Installed fonts once each; the eleven sizes; what the file holds.
    QStringList fonts;
    for (int i = 0; i < dialog->CaptionFontBox()->count(); ++i)
        fonts << dialog->CaptionFontBox()->itemText(i);
    EXPECT_EQ(fonts, QFontDatabase::families());
    EXPECT_EQ(dialog->MenuFontBox()->count(), fonts.size());
    QStringList sizes;
    for (int i = 0; i < dialog->MenuSizeBox()->count(); ++i)
        sizes << dialog->MenuSizeBox()->itemText(i);
    EXPECT_EQ(sizes, QStringList({"4", "5", "6", "7", "8", "9", "10", "12", "14", "16", "18"}));
    // The box must show the file's font name even on a machine where that font isn't installed and
    // so isn't in the list.
    EXPECT_EQ(dialog->CaptionFontBox()->currentText(), QStringLiteral("黑体"));
    EXPECT_EQ(dialog->CaptionSizeBox()->currentText(), QStringLiteral("12"));
    EXPECT_EQ(dialog->MenuFontBox()->currentText(), QStringLiteral("楷体"));
    EXPECT_EQ(dialog->MenuSizeBox()->currentText(), QStringLiteral("14"));
    // The built-in entry comes first, followed by the one file in the Skin folder.
    ASSERT_EQ(dialog->SkinList()->count(), 2);
    EXPECT_EQ(dialog->SkinList()->item(0)->text(), QStringLiteral("默认"));
    EXPECT_EQ(dialog->SkinList()->item(1)->text(), QStringLiteral("蓝天.Skn"));
    EXPECT_EQ(dialog->SkinName()->text(), QStringLiteral("默认"));
}

// Runs once with a complete file and once with one that holds two keys, so values missing from the
// file must also survive OK unchanged.
TEST_F(SkinSetTest, OkWithoutChangesKeepsEveryValueAndReplacesThePainter) {
    for (const std::string& file :
         {kCustomFile, std::string("[蓝鲸碧波窗口]\r\n激活窗体标题颜色=255\r\n窗体皮肤文件=默认\r\n")}) {
        WriteIni(file);
        const AppearanceChoice before = ReadAppearanceChoice();
        const std::string bytesBefore = IniBytes();
        cNeoCaption* old = CaptionPainter.get();
        Open();
        Click(dialog->OkButton());
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(ReadAppearanceChoice(), before);
        // Numbers in this file have a space after the equals sign and texts have none, and saving
        // has to reproduce both. The short file is compared by value alone.
        if (file == kCustomFile) {
            EXPECT_EQ(IniBytes(), Gbk(kCustomFile)); // the same bytes, even
        }
        EXPECT_NE(CaptionPainter.get(), old);
        EXPECT_EQ(CaptionPainter->hwnd(), table.hwnd());
        EXPECT_EQ(CaptionPainter->ActiveCaptionColor, before.colors[0]);
        EXPECT_EQ(CaptionPainter->CaptionFont.name, before.captionFont);
        EXPECT_EQ(desk.windowBackground, before.colors[6]);
        EXPECT_TRUE(screen.messages.empty());
    }
}

// Restoring defaults changes just the dialog's controls; the file and the painter stay as they
// were until OK.
TEST_F(SkinSetTest, DefaultsThenCancelChangesNothingAndDefaultsThenOkWritesThem) {
    WriteIni(kCustomFile);
    cNeoCaption* old = CaptionPainter.get();
    Open();
    Click(dialog->DefaultsButton());
    EXPECT_EQ(dialog->Choice(), DefaultAppearanceChoice());
    // In hexadecimal the three defaults are FFFFFF, 004000 and C0C0C0.
    EXPECT_EQ(dialog->Swatch(0)->Color(), 16777215u);
    EXPECT_EQ(dialog->Swatch(4)->Color(), 16384u);
    EXPECT_EQ(dialog->Swatch(6)->Color(), 12632256u);
    EXPECT_EQ(dialog->CaptionFontBox()->currentText(), QStringLiteral("宋体"));
    EXPECT_EQ(dialog->CaptionSizeBox()->currentText(), QStringLiteral("9"));
    EXPECT_EQ(dialog->MenuSizeBox()->currentText(), QStringLiteral("9"));
    EXPECT_EQ(dialog->SkinName()->text(), QStringLiteral("默认"));
    Click(dialog->CancelButton());
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(IniBytes(), Gbk(kCustomFile));
    EXPECT_EQ(CaptionPainter.get(), old);

    Open();
    Click(dialog->DefaultsButton());
    Click(dialog->OkButton());
    EXPECT_EQ(ReadAppearanceChoice(), DefaultAppearanceChoice());
}

TEST_F(SkinSetTest, ChoosingASkinWritesItsPathAndTheNextOpeningShowsItsName) {
    WriteDefaultSettings();
    const std::string path = MakeSkin("蓝天.Skn", 100, 20, 0x0080FF);
    Open();
    ClickSkin(QStringLiteral("蓝天.Skn"));
    EXPECT_EQ(dialog->SkinName()->text(), QStringLiteral("蓝天.Skn"));
    Click(dialog->OkButton());
    // The file keeps the full path, although the dialog's label shows the bare file name.
    EXPECT_EQ(GetProfileText(game.IniPath, kIniSection, kKeySkinFile), path);
    EXPECT_EQ(path, (folder / "Skin" / "蓝天.Skn").string());
    EXPECT_EQ(CaptionPainter->hwnd(), table.hwnd());
    // The skin file's colours have red in the low byte and the picture's pixels have it in the
    // high byte, so 0x0080FF is read back as 0xFF8000.
    EXPECT_EQ(desk.pictures.UserPicCaption.Pixel(5, 5), 0xFF8000u);

    Open();
    EXPECT_EQ(dialog->SkinName()->text(), QStringLiteral("蓝天.Skn"));
    // And back to the built-in pictures.
    ClickSkin(QStringLiteral("默认"));
    EXPECT_EQ(dialog->SkinName()->text(), QStringLiteral("默认"));
    Click(dialog->OkButton());
    EXPECT_EQ(GetProfileText(game.IniPath, kIniSection, kKeySkinFile), "默认");
}

TEST_F(SkinSetTest, AnUnreadableSkinAtOkKeepsTheStandardCaptionAndSaysSo) {
    WriteDefaultSettings();
    MakeSkin("坏.Skn", 2, 2, 0);
    // Replaces the valid skin with one that announces 640 by 48 pixels but supplies three.
    std::ofstream(folder / "Skin" / "坏.Skn", std::ios::binary) << "639\r\n47\r\n1,2,3\r\n";
    Open();
    ClickSkin(QStringLiteral("坏.Skn"));
    Click(dialog->OkButton());
    EXPECT_TRUE(dialog.isNull());
    // A painter object still exists after the failure, but it isn't attached to a window.
    EXPECT_EQ(CaptionPainter->hwnd(), 0);
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].text, kSkinErrorMessage);
}

TEST_F(SkinSetTest, ASwatchTakesTheColourChosenInAFreshColourDialog) {
    WriteDefaultSettings();
    Open();
    // Custom colours are static and shared by all colour dialogs. Setting one beforehand proves
    // that the swatch clears them to white before its dialog appears.
    QColorDialog::setCustomColor(3, QColor(1, 2, 3));
    AnswerColorDialog([](QColorDialog* colours) {
        // Not the swatch's colour, and no custom colours from before.
        EXPECT_EQ(colours->currentColor(), QColor(Qt::black));
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            EXPECT_EQ(QColorDialog::customColor(i), QColor(Qt::white)) << i;
        colours->setCurrentColor(QColor(10, 20, 30));
        colours->accept();
    });
    // Returns once the queued answer has closed the colour dialog, so the swatch can be checked
    // right away.
    QTest::mouseClick(dialog->Swatch(2), Qt::LeftButton);
    EXPECT_EQ(dialog->Swatch(2)->Color(), Rgb(10, 20, 30));
    // Cancelled: the swatch stays.
    AnswerColorDialog([](QColorDialog* colours) {
        colours->setCurrentColor(QColor(200, 0, 0));
        colours->reject();
    });
    QTest::mouseClick(dialog->Swatch(2), Qt::LeftButton);
    EXPECT_EQ(dialog->Swatch(2)->Color(), Rgb(10, 20, 30));
    Click(dialog->OkButton());
    EXPECT_EQ(ReadIniNumber(kIniSection, kKeyActiveMenuColor, 0), static_cast<int32_t>(Rgb(10, 20, 30)));
    EXPECT_EQ(CaptionPainter->ActiveMenuColor, Rgb(10, 20, 30));
}

TEST_F(SkinSetTest, TypedFontsAndSizes) {
    WriteDefaultSettings();
    Open();
    // The blanks around the name must be trimmed before it is saved and handed to the painter.
    dialog->CaptionFontBox()->setEditText(QStringLiteral("  黑体 "));
    dialog->CaptionSizeBox()->setCurrentIndex(dialog->CaptionSizeBox()->findText(QStringLiteral("12")));
    // Not among the listed sizes, yet a typed size is accepted. The two entries after it are
    // refused, so 11 is what OK saves.
    dialog->MenuSizeBox()->setEditText(QStringLiteral("11"));
    dialog->MenuSizeBox()->setEditText(QStringLiteral("abc")); // not a size: 11 stays
    dialog->MenuSizeBox()->setEditText(QStringLiteral("0"));
    Click(dialog->OkButton());
    EXPECT_EQ(GetProfileText(game.IniPath, kIniSection, kKeyCaptionFont), "黑体");
    EXPECT_EQ(ReadIniNumber(kIniSection, kKeyCaptionFontSize, 0), 12);
    EXPECT_EQ(ReadIniNumber(kIniSection, kKeyMenuFontSize, 0), 11);
    EXPECT_EQ(CaptionPainter->CaptionFont.name, "黑体");
    EXPECT_EQ(CaptionPainter->CaptionFont.size, 12);
    EXPECT_EQ(CaptionPainter->MenuFont.size, 11);
}

TEST_F(SkinSetTest, OpeningShowsTheNoticeWhileLoadingAndKeepsOneDialog) {
    WriteDefaultSettings();
    QWidget owner;
    owner.show();
    // The owner is passed as the second argument here, so the loading notice can be searched for
    // among its children.
    dialog = OpenSkinSetup(&table, &owner);
    EXPECT_TRUE(dialog->isVisible());
    // The notice is removed by deferred deletion, so the search below would still find it without
    // this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.findChildren<Waiting*>().isEmpty()); // closed by the dialog's loading
    EXPECT_EQ(OpenSkinSetup(&table, &owner), dialog.data());
    delete dialog;
}

TEST(WaitingTest, IsASmallNoticeWithoutTitleBarAboveOtherWindows) {
    Waiting waiting;
    EXPECT_EQ(waiting.size(), QSize(262, 32));
    EXPECT_TRUE(waiting.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(waiting.windowFlags() & Qt::WindowStaysOnTopHint);
    // Window types share bits with one another, so the type is masked out and compared whole
    // instead of being tested as a flag.
    EXPECT_EQ(waiting.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(waiting.findChild<QLabel*>()->text(), QStringLiteral("正在载入 SKIN 的相关信息，请稍侯……"));
}

TEST_F(SkinSetTest, EnterInAFontBoxIsOkAndEscIsCancel) {
    WriteIni(kCustomFile);
    Open();
    dialog->CaptionSizeBox()->setFocus();
    dialog->CaptionSizeBox()->setEditText(QStringLiteral("12"));
    // The key goes to the box that has the focus, so this passes only if the box lets Esc through
    // to the dialog.
    QTest::keyClick(dialog->CaptionSizeBox(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(IniBytes(), Gbk(kCustomFile));

    Open();
    dialog->CaptionSizeBox()->setFocus();
    dialog->CaptionSizeBox()->setEditText(QStringLiteral("12"));
    QTest::keyClick(dialog->CaptionSizeBox(), Qt::Key_Return);
    // Keys don't pass through Click, so the closed dialog's deletion has to be delivered here
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(ReadAppearanceChoice().captionFontSize, 12);
}

} // namespace
} // namespace pool
