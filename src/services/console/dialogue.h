#pragma once
// Asking for an answer after a prompt, as a text or as a number.

#include <source_location>

#include "services/console/console.h"
#include "services/text/number.h"
#include "services/text/text_value.h"

namespace renumber {

/// Shows `prompt`, reads an answer and gives it back by the text rules; an answer they
/// refuse is refused with "Redo from start" and asked for again.
TextValue enterText(Console& console, const TextValue& prompt,
                    std::source_location where = std::source_location::current());
/// enterText for the last answer of a run: the end of a script's input there stands for Enter.
TextValue enterLastText(Console& console, const TextValue& prompt,
                        std::source_location where = std::source_location::current());
/// The same by the number rules, which may refuse with "Overflow" or "Type mismatch" first.
Number enterNumber(Console& console, const TextValue& prompt,
                   std::source_location where = std::source_location::current());

}  // namespace renumber
