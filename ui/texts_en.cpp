// The English catalogue: our own plain English, for players who read no Greek. Every text
// keeps within the place its Greek one has on the screen (tests/ui/texts_test.cpp).
// kept on purpose: NOT-BUGS.md, «The game speaks English too; Greek stays the default»
#include "ui/texts.h"

namespace zarvoni {

extern const Catalogue englishTexts;
constinit const Catalogue englishTexts = makeCatalogue({
    {Text::bannerCredit, " - a fruit machine for everyone, rewritten for today"},
    {Text::titleGreeting, "Welcome! With love to all the friends of the fruit machine"},
    {Text::adapterIs, "Your display adapter is "},
    {Text::adapterUnsuitable, " and will not do for Zarvoni V5.0"},
    {Text::adapterLaterVersions, "Perhaps a later version will run on it."},
    {Text::adapterSuitable, " and is just right for Zarvoni V5.0"},

    {Text::selfCheckStart, "Virus self-check..."},
    {Text::selfCheckEnd, "Done ..."},
    {Text::theFile, "The file "},
    {Text::fileNotFound, " was not found: perhaps you changed disks."},
    {Text::maybeInfected, "The program may have been infected by a virus..."},
    {Text::selfCheckProblem, "Problem..!"},
    {Text::fileChanged, " HAS CHANGED, PROBABLY BY A VIRUS!"},
    {Text::ifYouAreSure, "If you are SURE that no virus has touched it, you can go on using"},
    {Text::useItAsItIs, "it as it is by answering (Y)es. (Without this message.)"},
    {Text::ifYouBelieve, "If you believe that the file "},
    {Text::fileInfected, " has been infected by a virus,"},
    {Text::virusInMemory, "then the virus is in memory!"},
    {Text::updateSumQuestion, "Go on, and take the program's current CRC as the right one? (Y/N)"},

    {Text::configOpening, "Opening the configuration file ..."},
    {Text::configAbsent, "Not there ... "},
    {Text::configNotFound, "Cannot find the configuration file '"},
    {Text::configCreateQuestion, "Shall I create one with all the defaults?"},
    {Text::configCreating, "Creating a new one."},
    {Text::configNotCreating, "Not creating one."},
    {Text::configWrongVersion, "Wrong version of the configuration file '"},
    {Text::configDeleteIt, "Delete it and a new one will be made."},
    {Text::configTampered, "The CFG file was tampered with. Delete it and a new one will be made."},
    {Text::yesButton, "Yes"},
    {Text::noButton, "No"},

    {Text::dataCheckStart, "Checking the data files ... "},
    {Text::dataCheckFailed, "an error was found!"},

    {Text::trapOutOfMemory, "There is not enough memory to run Zarvoni V5.0"},
    {Text::trapDamagedConfig, "The configuration file is damaged: '"},
    {Text::trapDeleteIt, "Delete it and a new one will be made."},
    {Text::trapMissingFile, "Cannot find a file Zarvoni needs ..."},
    {Text::trapNeedsAllFiles, "The program needs all its files ZARVONI.???"},
    {Text::farewell, "Thank you for playing Zarvoni. I hope you enjoyed it."},

    {Text::menuNewGame, "     New game     "},
    {Text::menuSettings, "     Settings     "},
    {Text::menuEnd, "       Quit       "},

    {Text::help,
     "Zarvoni V5.0|"
     "|"
     "The well-known Zarvoni, played the way it always was...|"
     "Enter spins the lower reels for one coin. After a losing spin,|"
     "I, O and P hold the first, second and third reel (an arrow shows|"
     "which) and Space lets them go. When a win is counted, I takes it|"
     "into the coins, U carries it up to the upper reels, and Enter or .|"
     "stops the climbing light: double or nothing. Up there, Space|"
     "changes the stake, Enter spins, I takes the credit into the coins|"
     "and Esc steps down. BackSpace puts coins that are being moved in|"
     "all at once. F2 turns the sound on or off. Esc asks to stop.|"
     "|"
     "Settings changes the machine's limits, so that it plays the way|"
     "you like best...|"
     "   Good luck!!!!|"
     "|"},

    {Text::settingsTitle, "Settings"},
    {Text::gambleLimitLabel, "Gamble limit : "},
    {Text::endCoinsLabel, " End the game at coins : "},
    {Text::lowerSpinLimitLabel, "Spin limit of the lower reels : "},
    {Text::upperSpinLimitLabel, "Spin limit of the upper reels : "},
    {Text::spinLimitTooLow, "For the machine to work well|a spin limit cannot be|below 20"},
    {Text::spinLimitOk, "OK"},
    {Text::saveSettingsQuestion, "Save the changes in the configuration file?"},

    {Text::coinsPrompt, "Coins:"},
    {Text::zeroCoins, "You cannot play with 0 coins"},
    {Text::zeroCoinsOk, "OK"},
    {Text::coinsLabel, "Coins"},
    {Text::highWinsLabel, "High wins"},
    // kept on purpose: NOT-BUGS.md, «The game speaks English too; Greek stays the default»
    {Text::spinWinLabel, "Winning.."},
    {Text::yourWinLabel, "Your win"},
    {Text::crisCrossLabel, "cris cross"},
    {Text::quitQuestion, "Do you want to stop?(y/N)"},
    {Text::gameLost, "   Sorry, you lost...."},
    {Text::carryUpQuestion, "Carry the win up?(Y/n)"},

    // Y and y: yes. N and n: no (which is yes in Greek: a key never means both in one language).
    // kept on purpose: NOT-BUGS.md, «The questions take their language's keys: N is yes in Greek and no in English»
    {Text::yesKeys, "Yy"},
    {Text::noKeys, "Nn"},
});

}  // namespace zarvoni
