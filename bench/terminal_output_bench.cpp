// Bytes of terminal output the renderer makes per typed character and per printed line, and
// the time it takes to work them out. It prints figures; it checks nothing.

#include <chrono>
#include <cstdio>
#include <string>

#include "services/terminal/screen_renderer.h"

namespace {

using renumber::CursorShape;
using renumber::ScreenRenderer;

// What the entry line editor does for a character typed at the end of the answer.
std::string typeAtEnd(ScreenRenderer& screen, int row, int column) {
    screen.showCursor(row, column, CursorShape::Hidden);
    screen.writeCells(row, column, "x");
    screen.showCursor(row, column + 1, CursorShape::Underline);
    return screen.render();
}

// A character inserted at the start of a 40-character answer: the whole answer moves right.
std::string insertAtStart(ScreenRenderer& screen, int row, const std::string& answer) {
    screen.showCursor(row, 1, CursorShape::Hidden);
    screen.writeCells(row, 1, answer);
    screen.showCursor(row, 2, CursorShape::HalfBlock);
    return screen.render();
}

// What printLine does for a line at the bottom of the text area: scroll, then the text.
std::string printLineAtBottom(ScreenRenderer& screen, const std::string& text) {
    screen.showCursor(screen.height() - 1, 1, CursorShape::Hidden);
    screen.scrollUp(1, screen.height() - 1);
    screen.writeCells(screen.height() - 1, 1, text);
    return screen.render();
}

template <typename Step>
void measure(const char* what, int count, Step step) {
    long bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<long>(step(i).size());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-44s %8.1f bytes each  (%d in %.4f s, %.2f us each)\n", what,
                static_cast<double>(bytes) / count, count, seconds, seconds * 1e6 / count);
}

}  // namespace

int main() {
    ScreenRenderer screen(renumber::RendererSetup{80, 25, {25, 1}, renumber::CursorShapeForm::Decscusr, true});
    screen.start();
    screen.blankRows(1, 25);
    (void)screen.render();

    constexpr int count = 20000;
    measure("typed character at the end of an answer", count, [&](int i) {
        const int column = 16 + i % 60;
        if (column == 16) {
            screen.blankRows(10, 10);
        }
        return typeAtEnd(screen, 10, column);
    });

    std::string answer(40, 'a');
    measure("character inserted before a 40-char answer", count, [&](int i) {
        answer.insert(0, 1, static_cast<char>('a' + i % 26));
        answer.resize(40);
        return insertAtStart(screen, 12, answer);
    });

    const std::string line = "10 TIM FUNCTION RN1,C5 and the rest of a model line, 60 ch";
    measure("printed line of 58 characters, with a scroll", count,
            [&](int) { return printLineAtBottom(screen, line); });

    measure("row redrawn without a change", count, [&](int) {
        screen.writeCells(24, 1, line);
        return screen.render();
    });
    return 0;
}
