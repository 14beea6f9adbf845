import { mountPage } from "../platform/mount";
import { HomePage } from "./home-page";

mountPage(HomePage);
