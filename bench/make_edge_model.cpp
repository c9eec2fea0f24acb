// make_edge_model: writes a model that meets every edge of the pass, for comparing the output
// of two builds byte for byte (scripts/compare_edges.sh).
//
//   make_edge_model OUTPUT [too-long]
//
// Every kind of line (statements with and without old numbers, comments, FUNCTION data lines,
// empty lines, the reminder words), bytes 0, lone line feeds and carriage returns in odd
// places, lines of 32,766 bytes, and the reminder words and line ends placed across the ends of
// the blocks the model is read in; then an end-of-file mark and bytes after it. With
// "too-long", a line one byte too long to read comes before the mark.

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The block the old model file is read in (the file service's block size).
constexpr std::size_t blockSize = 256 * 1024;
constexpr std::size_t longestLine = 32766;

const char* const everyKind[] = {
    "* Barber shop", "100 GENERATE 18,6", "110  QUEUE CHAIR", " TIM FUNCTION RN1,C3", " 0,0/.5,.7/1,3",
    "  .7,3/1,5", " ", "X", "generate 5", "120 SEIZE BARB", "", "130 TRANSFER .25,,AWAY",
    "140 TRANSFER BOTH,A,B", "1.5 TRANSFER ,NEXT", "10 A TRANSFER ,B ;SEE 2.1", "TURN FUNCTION X,D2",
    "0,0/1,1 ; data", "1000 TURN FUNCTION X,D2", "1,2*3", "SPEND 1", "10 X FVARIABLE 2",
    "V1 VARIABLE X1+5*Q2", "RMULT 377,8779", "* uses RMULT", " ;FUNCTION", ";x", " *", "  *", "*",
    "10 TIM FUNCTION X1,D2", "G FUNCTION RN1,D3", "1,2", "10 20 SEIZE", "1.2.3 LEAVE", "10  ",
    "30   SEIZE CLERK", " 10 GENERATE", "10.5 ADVANCE 3", ".5 TEST E", "\tTAB LINE", "\xe9\xff HIGH BYTES",
};

void line(std::string& model, std::string_view text) {
    model.append(text);
    model.append("\r\n");
}

// Lines that end in odd ways: bytes 0, lone line feeds and carriage returns.
void oddLineEnds(std::string& model) {
    model.append(std::string_view("10 A\0B\r\n", 8));
    model.append("20 C\r\r\n");
    model.append("30 D\r\n\nX\r\n");
    model.append("40 E\nF\r\n");
    model.append("50 G\n\n\rH\r\n");
    model.append("60 I\r");
    model.append("70 J\n\r\n");
    model.append(std::string_view("\0\0\r\n", 4));
}

// Lines of 32,766 bytes: a comment, a FUNCTION data line, and a statement whose old number
// leaves room for a new one of any width (a new number too wide for the rest stops the run,
// which the too-long model tries).
void longestLines(std::string& model) {
    line(model, "*" + std::string(longestLine - 1, '-'));
    line(model, "1234567890123  " + std::string(longestLine - 15, 'S'));
    line(model, "LONG FUNCTION RN3,C400");
    line(model, " " + std::string(longestLine - 1, '1'));
    line(model, "20 SEIZE X");
}

// Pads with comment lines so that `text` starts `before` bytes ahead of the next block's start,
// so that what follows in it (a word, a line end) stands across the end of the block.
void acrossBlockEnd(std::string& model, std::string_view text, std::size_t before) {
    const std::size_t blockEnd = (model.size() / blockSize + 1) * blockSize;
    const std::size_t target = blockEnd - before;
    while (model.size() + 100 < target) line(model, "* " + std::string(60, '.'));
    // A comment of the right length to end just before the target; at least "*" and CR LF.
    if (model.size() + 3 > target) {
        line(model, "*");
        return acrossBlockEnd(model, text, before);
    }
    line(model, "*" + std::string(target - model.size() - 3, '-'));
    line(model, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_edge_model OUTPUT [too-long]\n");
        return 2;
    }
    std::string model;
    for (int round = 0; round < 3; ++round) {
        for (const char* text : everyKind) line(model, text);
    }
    oddLineEnds(model);
    longestLines(model);
    // Each reminder word, and a line end, cut at each place by the end of a block.
    const char* const cut[] = {"10 TRANSFER .5", "X FUNCTION RN1", "1,2", "RMULT 1", "V VARIABLE 2",
                               "20 SEIZE", "TURN FUNCTION X", "5,6", "30 ADVANCE"};
    constexpr std::size_t cuts = sizeof cut / sizeof cut[0];
    for (std::size_t edge = 0; edge < 2 * cuts; ++edge) {
        acrossBlockEnd(model, cut[edge % cuts], 1 + edge % 8);
        for (const char* text : everyKind) line(model, text);
    }
    if (argc == 3 && std::string_view(argv[2]) == "too-long") {
        // The longest statement, which fits only with a new number of up to two digits, then
        // a line too long to read.
        line(model, "10 " + std::string(longestLine - 3, 'S'));
        line(model, std::string(longestLine + 1, 'L'));
    }
    model.append("\x1a");
    line(model, "10 NEVER READ");
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(model.data(), 1, model.size(), out) != model.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[1], model.size());
    return 0;
}
