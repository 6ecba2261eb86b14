#include "ui/help.h"

#include <array>
#include <string_view>

#include "platform/cp737.h"
#include "runtime/colours.h"
#include "runtime/screen.h"
#include "ui/message_box.h"

namespace zarvoni {

using namespace literals;

namespace {

// One entry a row of the box, from its first text row down. The letter after "είναι" on
// the fourth line is the Greek capital Iota; the key names elsewhere are Latin. The blank
// after "όχι." and the three before "Καλή τύχη" belong to the text.
constexpr std::array<std::string_view, 17> kHelpLines = {
    "Zarvoni V5.0"_cp,
    ""_cp,
    "Είναι το γνωστό Zarvoni με όλες τις ίδιες διαδικασίες..."_cp,
    "Τα κουμπιά είναι Ι για όταν κερδίζεις κέρματα να τα βάλεις μέσα"_cp,
    "μαζί με τα υπόλοιπα κέρματα. Το U είναι για να τα ανεβάσεις"_cp,
    "στους επάνω τροχούς ('Οταν έχεις κερδίσει). Για να κρατήσεις"_cp,
    "έναν από τους κάτω τροχούς πρέπει να πατήσεις I O P για τον"_cp,
    "αντήστοιχο τροχό και έτσι αλλάζεις τα βελάκια και με Space τα"_cp,
    "ακυρώνεις.Επάνω είναι ποιό απλά ... διαλέγεις πόσα θα ποντάρεις"_cp,
    "και τους γυρνάς. Με F2 αλλάζεις το αν θα έχει ήχο ή όχι. "_cp,
    "Με το BackSpace μπωρείς να κάνεις τα κέρματα να φύγουν όλα μέσα"_cp,
    "αν εκείνη την στιγμή μεταφέρονται..."_cp,
    "Το ρυθμίσεις κάνει κάτι νέο ... αλλάζεις τα Defaults του συστήματος"_cp,
    "κάνοντάς το όσο ποιό καλό γίνετε για τις απετύσεις σας..."_cp,
    "   Καλή τύχη!!!!"_cp,
    ""_cp,
    ""_cp,
};

}  // namespace

const std::string& helpText() {
    static const std::string text = [] {
        std::string joined;
        for (std::size_t i = 0; i < kHelpLines.size(); ++i) {
            if (i) joined += '|';
            joined += kHelpLines[i];
        }
        return joined;
    }();
    return text;
}

void showHelp() {
    int row = cursorRow(), column = cursorColumn();
    showMessageBox(helpText(), {3, 5, 22, 76}, {"", "", ""}, {colour::lightGrey, colour::red, colour::white});
    locateCursor(row, column);
}

}  // namespace zarvoni
