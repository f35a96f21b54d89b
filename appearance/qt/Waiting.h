#pragma once
// The small notice `Waiting` that stands on screen while the appearance dialog
// gathers the installed fonts and the skin files.

#include <QWidget>

namespace pool {

class Waiting : public QWidget {
    Q_OBJECT

  public:
    explicit Waiting(QWidget* owner = nullptr);

    static QString Text();
    static constexpr int kWidth = 262;
    static constexpr int kHeight = 32;

    // Shows the notice above other windows and paints it before returning.
    void ShowNow();
};

} // namespace pool
