import { mountPage } from "../platform/mount";
import { NotFoundPage } from "./not-found-page";

mountPage(NotFoundPage);
