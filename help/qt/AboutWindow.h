#pragma once
// The About window `helpme`: the program's name, version and date, the help
// text with the rules and the controls, and the links to the maker's web page
// and e-mail address.

#include <QWidget>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pool {

class HelpMe : public QWidget {
    Q_OBJECT

  public:
    explicit HelpMe(QWidget* owner = nullptr);

    static QString Caption();
    // The help text: a title line and three numbered sections.
    static QString HelpText();

    static constexpr int kWidth = 610;
    static constexpr int kHeight = 331;

    QLabel* WebLink() const { return label7_; }
    QLabel* MailLink() const { return label8_; }
    QFrame* WebUnderline() const { return line1_; }
    QFrame* MailUnderline() const { return line2_; }
    QFrame* Panel() const { return frame1_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowHover(QLabel* link, QFrame* underline, bool over);

    QFrame* frame1_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label8_ = nullptr;
    QFrame* line1_ = nullptr;
    QFrame* line2_ = nullptr;
    QPlainTextEdit* text1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QObject* pressedLink_ = nullptr;
};

// Shows the one About window, creating it when it is not open.
HelpMe* ShowAboutWindow(QWidget* owner);

// Hand the maker's web page, or "mailto:" and the e-mail address, to the
// desktop's handler. What the handler does is not examined.
void OpenWebAddress();
void OpenMailAddress();

} // namespace pool
