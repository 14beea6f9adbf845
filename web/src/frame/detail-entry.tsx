import { mountPage } from "../platform/mount";
import { DevicePage } from "./device-page";

mountPage(DevicePage);
