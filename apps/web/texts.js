// Every text the page shows of its own, by language, in one place (the program's own texts are
// in its catalogues, ui/texts_<code>.cpp). Each key of the touch controls is labelled with its
// key cap and, where the game has a word for it, that word (from its screens and its help).
var zarvoniTexts = {
  el: {
    fullScreen: 'Πλήρης οθόνη', loading: 'Φόρτωση…', again: 'Από την αρχή',
    notLoaded: 'Το πρόγραμμα δεν φορτώθηκε: ', error: 'Σφάλμα: ', guide: 'Πώς παίζεται',
    controls: 'Τα πλήκτρα του παιχνιδιού',
    forget: 'Σβήσιμο των ρυθμίσεων',
    forgetAsk: 'Να σβηστεί το ZARVONI.CFG που κρατά αυτός ο browser; ' +
               'Στην επόμενη αρχή το παιχνίδι θα ρωτήσει για νέο με τις αρχικές ρυθμίσεις.',
    // A yes/no question's answers: [key cap, word].
    answers: [['N', 'Ναι'], ['O', 'Οχι']],
    // By KeyboardEvent.key: [key cap, the game's word or ''].
    keys: {
      'Enter': ['Enter', ''], 'Escape': ['Esc', ''], 'Backspace': ['←', ''], 'ArrowUp': ['↑', ''],
      'ArrowDown': ['↓', ''], 'ArrowRight': ['→', ''], 'F1': ['F1', ''], 'F2': ['F2', 'ήχο'],
      ' ': ['Space', ''], '.': ['.', ''], 'u': ['U', 'επάνω'],
    },
    // The same key with another word on one screen.
    keysOn: {
      'lower-game': {'Enter': ['Enter', 'γυρνάς'], 'i': ['I', '↓ 1'], 'o': ['O', '↓ 2'], 'p': ['P', '↓ 3'],
                     ' ': ['Space', 'ακυρώνεις']},
      'gamble': {'i': ['I', 'μέσα']},
      'upper-game': {' ': ['Space', 'ποντάρεις'], 'Enter': ['Enter', 'γυρνάς'], 'i': ['I', 'μέσα']},
    },
  },
  en: {
    fullScreen: 'Full screen', loading: 'Loading…', again: 'Start again',
    notLoaded: 'The program did not load: ', error: 'Error: ', guide: 'How to play',
    controls: "The game's keys",
    forget: 'Delete the settings',
    forgetAsk: 'Delete the ZARVONI.CFG that this browser keeps? ' +
               'At the next start the game asks to create a new one with the defaults.',
    answers: [['Y', 'Yes'], ['N', 'No']],
    keys: {
      'Enter': ['Enter', ''], 'Escape': ['Esc', ''], 'Backspace': ['←', ''], 'ArrowUp': ['↑', ''],
      'ArrowDown': ['↓', ''], 'ArrowRight': ['→', ''], 'F1': ['F1', ''], 'F2': ['F2', 'sound'],
      ' ': ['Space', ''], '.': ['.', ''], 'u': ['U', 'up'],
    },
    keysOn: {
      'lower-game': {'Enter': ['Enter', 'spin'], 'i': ['I', '↓ 1'], 'o': ['O', '↓ 2'], 'p': ['P', '↓ 3'],
                     ' ': ['Space', 'release']},
      'gamble': {'i': ['I', 'take']},
      'upper-game': {' ': ['Space', 'stake'], 'Enter': ['Enter', 'spin'], 'i': ['I', 'take']},
    },
  },
};
