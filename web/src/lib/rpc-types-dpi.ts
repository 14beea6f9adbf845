// The DPI view (area "dpi").

export interface DpiStage {
  key: string;
  dpiIndex: number;
  dpiValue: number;
  dpiColor: string;
  dpiBgColor: string;
}

export interface DpiRange {
  min: number;
  max: number;
  // Labelled points of the slider; empty when none are drawn.
  marks: number[];
}

export interface DpiState {
  stages: DpiStage[];
  range: DpiRange;
  selected: number;
  count: number;
  sliderValue: number | null;
  entryValue: number | null;
}

type NoParams = Record<string, never>;

export interface DpiMethods {
  "dpi.state": { params: NoParams; result: DpiState };
  "dpi.selectStage": { params: { position: number }; result: null };
  // null: the field was empty or unreadable.
  "dpi.commit": { params: { value: number | null }; result: null };
  "dpi.restoreDefault": { params: NoParams; result: null };
}

export interface DpiEvents {
  "dpi.changed": Partial<DpiState>;
}

