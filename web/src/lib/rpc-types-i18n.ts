// The page's language: its resolved texts and the switch.

export interface LanguageState {
  // "zh_CN" or "en_US".
  lang: string;
  // The document's language mark.
  htmlLang: "zh" | "en";
  // Every key of the active language (zh_CN texts where it has none); placeholders unfilled.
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
