import { installDeviceApi } from "../lib/device-api";
import { mountPage } from "../platform/mount";
import { DevicePage } from "./device-page";

installDeviceApi();
mountPage(DevicePage);
