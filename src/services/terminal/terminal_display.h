#pragma once
// The screen of a terminal session: the renderer works out the bytes, the session sends them
// and keeps the undo of every change they make to the terminal's state.

#include "services/terminal/display.h"
#include "services/terminal/screen_renderer.h"
#include "services/terminal/terminal_session.h"

namespace renumber {

class TerminalDisplay final : public Display {
public:
    /// Puts the terminal's screen into the state the run needs (cursor hidden, the bottom row
    /// outside the scroll region) at once. `session` must outlive the display.
    explicit TerminalDisplay(TerminalSession& session);
    /// Restores the terminal, as restore() does.
    ~TerminalDisplay() override;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    int width() const override { return renderer_.width(); }
    int height() const override { return renderer_.height(); }
    CellPosition cursorAtStart() const override { return session_.cursorAtStart(); }

    void writeCells(int row, int column, std::string_view codes) override;
    void scrollUp(int top, int bottom) override;
    void blankRows(int first, int last) override;
    void showCursor(int row, int column, CursorShape shape) override;
    void bell() override;
    void flush() override;
    std::optional<ScreenSize> takeWindowSize() override { return session_.takeWindowSize(); }
    void resize(ScreenSize size, int shift) override { renderer_.resize(size, shift); }
    int rowsAboveTop() const override { return renderer_.rowsAboveTop(); }
    /// The cursor goes to the start of the row after the last output, and the terminal is
    /// put back as the session found it.
    void restore() override;

private:
    TerminalSession& session_;
    ScreenRenderer renderer_;
};

}  // namespace renumber
