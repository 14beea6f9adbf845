// Style sheets imported by views are bundled by esbuild into the page's own sheet.
declare module "*.css";
