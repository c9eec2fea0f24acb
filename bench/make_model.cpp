// make_model: writes a synthetic GPSS model of about the size asked for, for the pipeline
// benchmark. The same size and seed always give the same bytes, so outputs of two builds can
// be compared byte for byte.
//
//   make_model [--reminders] BYTES OUTPUT [SEED]
//
// The model mixes what real old models hold: statement lines with and without old numbers,
// comment lines, FUNCTION statements followed by their data lines, TRANSFER, VARIABLE and
// RMULT statements, empty lines, and a few lines of 10,000 bytes. Lines end in CR LF.
//
// With --reminders it is a model of another mix, the hardest for the reminder search: most
// statement lines hold a reminder word (TRANSFER above all, whose every line is searched for
// a point), and about one line in 200 is some 1,000 bytes long.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// splitmix64: small, fast and the same on every platform.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned bound) { return static_cast<unsigned>(next() % bound); }
};

constexpr std::string_view blocks[] = {
    "GENERATE 5,2",  "QUEUE LINE",        "SEIZE CLERK",           "DEPART LINE",
    "ADVANCE 3,1",   "RELEASE CLERK",     "TERMINATE 1",           "ENTER BAY,1",
    "LEAVE BAY,1",   "TEST E P1,K2,AWAY", "ASSIGN 1,FN$TIM",       "MARK 2",
    "TABULATE TRAN", "SAVEVALUE 3+,1",    "GATE U MACH,WAIT",      "PRIORITY 5",
    "SPLIT 1,NEXT",  "LOGIC S SWITCH",    "LINK CHAIN,FIFO",       "UNLINK CHAIN,BACK,1",
    "START 100",     "STORAGE S$BAY,4",   "TRAN TABLE M1,0,10,20", "CLEAR",
};

constexpr std::string_view labels[] = {"", "", "", "BACK ", "AWAY ", "NEXT ", "WAIT ", "LOOP1 "};

constexpr std::string_view comments[] = {
    "* Machine shop model, second shift",
    "*",
    " * The clerk serves one customer at a time; see the FUNCTION below",
    "; arrivals follow the RMULT seeds of the first study",
    " ; TRANSFER .25 sends a quarter of the parts to rework",
    "*************************************************************",
};

constexpr std::string_view transfers[] = {
    "TRANSFER .25,,AWAY",       "TRANSFER BOTH,A,B",        "TRANSFER ,NEXT",
    "TRANSFER .875,BACK,LOOP1", "TRANSFER PICK,FIRST,LAST",
};

constexpr std::string_view variables[] = {
    "V1 VARIABLE X1+5*Q2",
    "V2 FVARIABLE (P1+3)/2",
    "V3 BVARIABLE F$CLERK+SE$BAY",
};

constexpr std::string_view functions[] = {
    "TIM FUNCTION RN1,C5",
    "SRV FUNCTION RN2,D4",
    "RTE FUNCTION P1,D3",
    "TURN FUNCTION X,D2",
};

constexpr std::string_view functionData[] = {
    " 0,0/.1,.104/.2,.222/.3,.355/.4,.509",
    " .5,.69/.6,.915/.7,1.2/.75,1.38/.8,1.6",
    "  .84,1.83/.88,2.12/.9,2.3/.92,2.52/.94,2.81",
    " .95,2.99/.96,3.2/.97,3.5/.98,3.9/.99,4.6",
    "1,10/2,20/3,30/4,40",
};

constexpr std::size_t longLineBytes = 10000;

struct Writer {
    std::FILE* out;
    std::string buffer;
    std::uint64_t written = 0;
    std::uint64_t lines = 0;

    void line(std::string_view text) {
        buffer.append(text);
        buffer.append("\r\n");
        ++lines;
        if (buffer.size() >= (1u << 20)) flush();
    }
    void flush() {
        if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) {
            std::perror("make_model: write");
            std::exit(1);
        }
        written += buffer.size();
        buffer.clear();
    }
    std::uint64_t size() const { return written + buffer.size(); }
};

// Old numbers as old models have them: usually "10  ", sometimes with a point or a gap.
std::string oldNumber(Random& random, std::uint64_t counter) {
    switch (random.below(8)) {
        case 0:
            return std::to_string(counter) + ".5 ";
        case 1:
            return std::to_string(counter) + " ";
        case 2:
            return std::to_string(counter) + "   ";
        default:
            return std::to_string(counter) + "  ";
    }
}

// Lines without an old number start with blanks, as statements of a free-form layout do.
std::string noNumber(Random& random) {
    return std::string(1 + random.below(3), ' ');
}

void statement(Writer& writer, Random& random, std::uint64_t& counter, std::string_view body) {
    std::string text = random.below(4) == 0 ? noNumber(random) : oldNumber(random, counter);
    text += body;
    counter += 10;
    writer.line(text);
}

void functionGroup(Writer& writer, Random& random, std::uint64_t& counter) {
    statement(writer, random, counter, functions[random.below(std::size(functions))]);
    const unsigned dataLines = 1 + random.below(4);
    for (unsigned i = 0; i < dataLines; ++i) {
        writer.line(functionData[random.below(std::size(functionData))]);
    }
}

// One line of 10,000 bytes of each kind that can be long: a comment, a statement with an
// old number, and a FUNCTION data line.
void longLines(Writer& writer, Random& random, std::uint64_t& counter) {
    std::string comment = "*";
    comment.resize(longLineBytes, '-');
    writer.line(comment);

    std::string body = "SAVEVALUE 1,";
    while (body.size() < longLineBytes - 8) body += "X1+";
    body += "1";
    std::string text = oldNumber(random, counter) + body;
    text.resize(longLineBytes, ' ');
    counter += 10;
    writer.line(text);

    statement(writer, random, counter, "LONG FUNCTION RN3,C400");
    std::string data = " 0,0";
    for (int i = 1; data.size() < longLineBytes; ++i) data += "/." + std::to_string(i) + ",1";
    data.resize(longLineBytes);
    writer.line(data);
}

void oneLine(Writer& writer, Random& random, std::uint64_t& counter) {
    const unsigned pick = random.below(100);
    if (pick < 62) {
        std::string body{labels[random.below(std::size(labels))]};
        body += blocks[random.below(std::size(blocks))];
        statement(writer, random, counter, body);
    } else if (pick < 74) {
        writer.line(comments[random.below(std::size(comments))]);
    } else if (pick < 82) {
        functionGroup(writer, random, counter);
    } else if (pick < 90) {
        statement(writer, random, counter, transfers[random.below(std::size(transfers))]);
    } else if (pick < 94) {
        statement(writer, random, counter, variables[random.below(std::size(variables))]);
    } else if (pick < 96) {
        statement(writer, random, counter, "RMULT 377,8779,51,9999");
    } else {
        writer.line("");
    }
}

// Plain statements that hold a reminder word in a remark after their operands. None holds
// FUNCTION, which would make the lines after it data lines.
constexpr std::string_view remarks[] = {
    " TRANSFER FROM THE QUEUE", " VARIABLE LOAD", " SEE RMULT SEEDS", " TRANSFER .5 OF THEM",
};

// About 1,000 bytes of `unit` repeated after `head`.
std::string longText(Random& random, std::string_view head, std::string_view unit) {
    std::string text{head};
    const std::size_t size = 900 + random.below(200);
    while (text.size() < size) text += unit;
    return text;
}

// One line of about 1,000 bytes, of a kind picked at random.
void longReminderLine(Writer& writer, Random& random, std::uint64_t& counter) {
    switch (random.below(5)) {
        case 0:
            statement(writer, random, counter, longText(random, "TRANSFER .5,AWAY,BACK ", "REWORK "));
            break;
        case 1:
            statement(writer, random, counter, longText(random, "V7 VARIABLE X1", "+Q2*FN$TIM"));
            break;
        case 2:
            writer.line(longText(random, "* ", "TRANSFER THE PARTS TO THE SECOND SHIFT. "));
            break;
        case 3:
            statement(writer, random, counter, "LONG FUNCTION RN4,C100");
            writer.line(longText(random, " 0,0", "/.25,1.5"));
            break;
        default:
            statement(writer, random, counter, longText(random, "SAVEVALUE 1,", "X1+"));
            break;
    }
}

void oneReminderLine(Writer& writer, Random& random, std::uint64_t& counter) {
    if (random.below(165) == 0) {  // one call in 165 is one line in 200
        longReminderLine(writer, random, counter);
        return;
    }
    const unsigned pick = random.below(100);
    if (pick < 36) {
        statement(writer, random, counter, transfers[random.below(std::size(transfers))]);
    } else if (pick < 46) {
        statement(writer, random, counter, variables[random.below(std::size(variables))]);
    } else if (pick < 50) {
        statement(writer, random, counter, "RMULT 377,8779,51,9999");
    } else if (pick < 58) {
        functionGroup(writer, random, counter);
    } else if (pick < 72) {
        std::string body{blocks[random.below(std::size(blocks))]};
        body += remarks[random.below(std::size(remarks))];
        statement(writer, random, counter, body);
    } else if (pick < 90) {
        std::string body{labels[random.below(std::size(labels))]};
        body += blocks[random.below(std::size(blocks))];
        statement(writer, random, counter, body);
    } else if (pick < 98) {
        writer.line(comments[random.below(std::size(comments))]);
    } else {
        writer.line("");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool reminders = argc > 1 && std::string_view(argv[1]) == "--reminders";
    if (reminders) {
        --argc;
        ++argv;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_model [--reminders] BYTES OUTPUT [SEED]\n");
        return 2;
    }
    const std::uint64_t target = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    Writer writer{out, {}};
    Random random{seed};
    std::uint64_t counter = 10;
    // The long lines stand at a quarter, a half and three quarters of the model.
    int longGroupsWritten = 0;
    while (writer.size() < target) {
        if (reminders) {
            oneReminderLine(writer, random, counter);
            continue;
        }
        if (longGroupsWritten < 3 && writer.size() >= target / 4 * (longGroupsWritten + 1)) {
            longLines(writer, random, counter);
            ++longGroupsWritten;
            continue;
        }
        oneLine(writer, random, counter);
    }
    writer.flush();
    if (std::fclose(out) != 0) {
        std::perror("make_model: close");
        return 1;
    }
    std::printf("%s: %llu bytes, %llu lines\n", argv[2],
                static_cast<unsigned long long>(writer.written),
                static_cast<unsigned long long>(writer.lines));
    return 0;
}
