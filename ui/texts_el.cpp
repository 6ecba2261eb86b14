// The Greek catalogue: the program's own texts, exactly as it shows them, slips and all
// (NOT-BUGS.md). Nothing here is corrected.
// kept on purpose: NOT-BUGS.md, «The Greek texts keep the original's spelling»
#include "platform/cp737.h"
#include "ui/texts.h"

namespace zarvoni {

using namespace literals;

extern const Catalogue greekTexts;
constinit const Catalogue greekTexts = makeCatalogue({
    {Text::bannerCredit, " - ένας κουλοχέρης για όλους, ξαναγραμμένος για σήμερα"_cp},
    {Text::titleGreeting, "Καλώς ήρθατε! Με αγάπη σε όλους τους φίλους του κουλοχέρη"_cp},
    {Text::adapterIs, "Η κάρτα σου είναι "_cp},
    {Text::adapterUnsuitable, " και δεν κάνει για το Zarvoni V5.0"_cp},
    {Text::adapterLaterVersions, "Ισως σε νεώτερες εκδόσεις να υπάρχει αυτή η δυνατότητα."_cp},
    {Text::adapterSuitable, " και είναι ό,τι καλύτερο για το Zarvoni V5.0"_cp},

    {Text::selfCheckStart, "Αυτοέλενχος ιου..."_cp},
    {Text::selfCheckEnd, "Τέλος ..."_cp},
    {Text::theFile, "Το αρχείο "_cp},
    {Text::fileNotFound, " δεν βρέθηκε προφανός άλλαξες δισκέττες."_cp},
    {Text::maybeInfected, "Το πρόγραμμα δεν αποκλείετε να έχει προσβληθεί από ιο..."_cp},
    {Text::selfCheckProblem, "Πρόβλημα..!"_cp},
    {Text::fileChanged, " ΕΧΕΙ ΑΛΛΑΞΕΙ ΠΡΟΦΑΝΟΣ ΑΠΟ ΙΟ!!!!!!"_cp},
    {Text::ifYouAreSure, "Εαν είσε ΣΙΓΟΥΡΟΣ ότι δεν έχει πειραχτεί από ιο τότε μπωρείς να το"_cp},
    {Text::useItAsItIs, "χρησημοποιείς έτσι επιλέγοντας (Ν)αι.(Χωρίς αυτό το μύνημα.)"_cp},
    {Text::ifYouBelieve, "Εάν πιστεύεις ότι το αρχείο "_cp},
    {Text::fileInfected, " έχει προσβληθεί από ιο"_cp},
    {Text::virusInMemory, "τότε ο ιος είναι στην μνήμη!!!!!"_cp},
    {Text::updateSumQuestion, "Θες να συνεχειστεί η εκτέλεση και να αλλάξει το CRC table στο τρέχον;(Ν/Ο)"_cp},

    {Text::configOpening, "'Ανοιγμα Configuration αρχείου ..."_cp},
    {Text::configAbsent, "Δεν υπάρχει ... "_cp},
    {Text::configNotFound, "Δεν βρήσκω το CONFIGURATION αρχείο '"_cp},
    {Text::configCreateQuestion, "Να δημειουργήσω ένα με όλα τα Defaults;"_cp},
    {Text::configCreating, "Δημειουργεία νέου."_cp},
    {Text::configNotCreating, "Δεν δημηουργώ νέο."_cp},
    {Text::configWrongVersion, "Λάθως έκδωση του Configuration αρχείου '"_cp},
    {Text::configDeleteIt, "Σβήστο για δημειουργία νέου."_cp},
    {Text::configTampered, "Πειραγμένο CFG αρχείο. Σβήστο για δημειουργεία νέου."_cp},
    {Text::yesButton, "Ναι"_cp},
    {Text::noButton, "Οχι"_cp},

    {Text::dataCheckStart, "'Ελενχος δεδομένων ... "_cp},
    {Text::dataCheckFailed, "λάθως βρέθηκε !"_cp},

    // kept on purpose: NOT-BUGS.md, «The error texts name older versions»
    {Text::trapOutOfMemory, "Δεν υπάρχει αρκετή μνήμη για να τρέξεις το Zarvoni V3.1"_cp},
    {Text::trapDamagedConfig, "Είναι χαλασμένο το Configuration αρχείο '"_cp},
    {Text::trapDeleteIt, "Σβήστο για δημιουργία νέου."_cp},
    // kept on purpose: NOT-BUGS.md, «The error texts name older versions»
    // kept on purpose: NOT-BUGS.md, «The file-not-found message wraps»
    {Text::trapMissingFile, "Δεν βρήσκω ένα βασηκό αρχείο για το Zarvoni V4.0 ..."_cp},
    {Text::trapNeedsAllFiles, "Το πρόγραμμα χρειάζετε όλα τα αρχεία ZARVONI.???"_cp},
    {Text::farewell, "Ευχαριστώ που χρησιμοποιείτε το Zarvoni.Ελπίζω να σας άρεσε."_cp},

    {Text::menuNewGame, "Καινούριο Παιχνίδι"_cp},
    {Text::menuSettings, "     Ρυθμίσεις    "_cp},
    {Text::menuEnd, "      Τέλος       "_cp},

    // The letter after "είναι" on the fourth line is the Greek capital Iota; the key names
    // elsewhere are Latin. The blank after "όχι." and the three before "Καλή τύχη" belong to
    // the text, as do the two empty lines at the end.
    {Text::help,
     "Zarvoni V5.0|"
     "|"
     "Είναι το γνωστό Zarvoni με όλες τις ίδιες διαδικασίες...|"
     "Τα κουμπιά είναι Ι για όταν κερδίζεις κέρματα να τα βάλεις μέσα|"
     "μαζί με τα υπόλοιπα κέρματα. Το U είναι για να τα ανεβάσεις|"
     "στους επάνω τροχούς ('Οταν έχεις κερδίσει). Για να κρατήσεις|"
     "έναν από τους κάτω τροχούς πρέπει να πατήσεις I O P για τον|"
     "αντήστοιχο τροχό και έτσι αλλάζεις τα βελάκια και με Space τα|"
     "ακυρώνεις.Επάνω είναι ποιό απλά ... διαλέγεις πόσα θα ποντάρεις|"
     "και τους γυρνάς. Με F2 αλλάζεις το αν θα έχει ήχο ή όχι. |"
     "Με το BackSpace μπωρείς να κάνεις τα κέρματα να φύγουν όλα μέσα|"
     "αν εκείνη την στιγμή μεταφέρονται...|"
     "Το ρυθμίσεις κάνει κάτι νέο ... αλλάζεις τα Defaults του συστήματος|"
     "κάνοντάς το όσο ποιό καλό γίνετε για τις απετύσεις σας...|"
     "   Καλή τύχη!!!!|"
     "|"_cp},

    {Text::settingsTitle, "Ρυθμίσεις"_cp},
    {Text::gambleLimitLabel, "'Οριο τζόγου : "_cp},
    {Text::endCoinsLabel, " Τερματισμός, Κέρματα : "_cp},
    {Text::lowerSpinLimitLabel, "'Οριο περιστροφής κάτω κυλύνδρων : "_cp},
    {Text::upperSpinLimitLabel, "'Οριο περοστροφής πάνω κυλύνδρων : "_cp},
    {Text::spinLimitTooLow, "Για λόγους καλύτερης λειτουργείας|δεν γίνετε να βάλεις λιγότερο|από 20"_cp},
    {Text::spinLimitOk, "Εντάξει"_cp},
    {Text::saveSettingsQuestion, "Να σώσω τις αλλαγές στο Configuration αρχείο;"_cp},

    {Text::coinsPrompt, "Κέρματα:"_cp},
    {Text::zeroCoins, "Δεν μπορείς να παίξεις με 0 κέρματα"_cp},
    {Text::zeroCoinsOk, "Εντάξη"_cp},
    {Text::coinsLabel, "Κέρματα"_cp},
    {Text::highWinsLabel, "High wins"},
    {Text::spinWinLabel, "Wining..."},
    {Text::yourWinLabel, "Your win"},
    {Text::crisCrossLabel, "cris cross"},
    {Text::quitQuestion, "Θες να σταμματήσεις;(ν/Ο)"_cp},
    {Text::gameLost, "   Συγνώμη έχασες....."_cp},
    {Text::carryUpQuestion, "Θες να συναιχίσεις επάνω;(N/o)"_cp},

    // Latin N and n, Greek Ν and ν: yes. Latin O and o, Greek Ο and ο: no.
    // kept on purpose: NOT-BUGS.md, «The questions take their language's keys: N is yes in Greek and no in English»
    {Text::yesKeys, "NnΝν"_cp},
    {Text::noKeys, "OoΟο"_cp},
});

}  // namespace zarvoni
