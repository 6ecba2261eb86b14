// Every text the page shows of its own, in one place for a translation (the program's own
// texts are in its screens). Each key of the touch controls is labelled with its key cap and,
// where the game has a word for it, that word (from its screens and its help).
var zarvoniTexts = {
  loading: 'Φόρτωση…',
  fullScreen: 'Πλήρης οθόνη',
  again: 'Από την αρχή',
  notLoaded: 'Το πρόγραμμα δεν φορτώθηκε: ',
  failed: 'Σφάλμα: ',
  controls: 'Τα πλήκτρα του παιχνιδιού',
  // By KeyboardEvent.key: [key cap, the game's word or ''].
  keys: {
    'Enter': ['Enter', ''],
    'Escape': ['Esc', ''],
    'Backspace': ['←', ''],
    'ArrowUp': ['↑', ''],
    'ArrowDown': ['↓', ''],
    'ArrowRight': ['→', ''],
    'F1': ['F1', ''],
    'F2': ['F2', 'ήχο'],
    'n': ['N', 'Ναι'],
    'o': ['O', 'Οχι'],
    ' ': ['Space', ''],
    '.': ['.', ''],
    'u': ['U', 'επάνω'],
  },
  // The same key with another word on one screen.
  keysOn: {
    'lower-game': {'Enter': ['Enter', 'γυρνάς'], 'i': ['I', '↓ 1'], 'o': ['O', '↓ 2'], 'p': ['P', '↓ 3'],
                   ' ': ['Space', 'ακυρώνεις']},
    'gamble': {'i': ['I', 'μέσα']},
    'upper-game': {' ': ['Space', 'ποντάρεις'], 'Enter': ['Enter', 'γυρνάς'], 'i': ['I', 'μέσα']},
  },
};
