#pragma once
// The screen of a run whose standard input and output are both redirected. The console keeps
// the screen state itself, so a screen that shows nothing is all it needs.

#include "services/terminal/display.h"

namespace renumber {

class UnseenDisplay final : public Display {
public:
    int width() const override { return 80; }
    int height() const override { return 25; }
    CellPosition cursorAtStart() const override { return {}; }
    void writeCells(int, int, std::string_view) override {}
    void scrollUp(int, int) override {}
    void blankRows(int, int) override {}
    void showCursor(int, int, CursorShape) override {}
    void bell() override {}
    void flush() override {}
    void restore() override {}
};

}  // namespace renumber
