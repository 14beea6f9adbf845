// The page's language: its resolved texts and the switch.

// A language of the language menu, from the core's language list.
export interface LanguageChoice {
  code: string;
  // In the language itself ("English").
  name: string;
  // The language mark of text in it ("en").
  htmlLang: string;
}

export interface LanguageState {
  // The active language's code, one of `languages`.
  lang: string;
  // The document's language mark.
  htmlLang: string;
  // Every language the program speaks, in the menu's order.
  languages: LanguageChoice[];
  // Every key of the active language (the fallback language's texts where it has none);
  // placeholders unfilled.
  texts: Record<string, string>;
}

export interface I18nMethods {
  "i18n.state": { params: Record<string, never>; result: LanguageState };
  // Stores the choice and relabels every open page ("i18n.changed") and the tray.
  "i18n.changeLanguage": { params: { code: string }; result: null };
}

export interface I18nEvents {
  "i18n.changed": LanguageState;
}
