import { mountPage } from "../platform/mount";
import { DetailPage } from "./detail-page";

mountPage(DetailPage);
