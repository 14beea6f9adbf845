// The device chooser: the modal in which the user grants the page access to devices.

export interface ChooserDevice {
  // Names the device in "chooser.choose".
  key: string;
  productName: string;
  vendorId: number;
  productId: number;
}

export interface ChooserMethods {
  "chooser.choose": { params: { requestId: number; keys: string[] }; result: null };
  // Cancel, Escape: the request is refused.
  "chooser.cancel": { params: { requestId: number }; result: null };
}

export interface ChooserEvents {
  "chooser.open": { requestId: number; devices: ChooserDevice[] };
}
