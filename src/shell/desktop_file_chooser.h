// The file chooser a page's <input type=file> opens (the profile to import): GTK's chooser
// titled in the page's language, showing the profile files (*.json) first. Left to itself the
// engine titles it "Select File" in no language of ours and shows every file.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace kt::shell {

// The chooser for the views' language `lang` ("zh_CN", "en_US", ...), modal over `parent`
// (which may be null); the caller owns it. Its first filter, the one shown, takes *.json files
// whatever the case of the extension; a second one shows every file.
GtkFileChooserNative* newImportChooser(GtkWindow* parent, std::string_view lang);

// Every <input type=file> of `view` opens the chooser above, in the language last given to
// setFileChooserLanguage (Chinese before the views report one). GTK thread only.
void handleFileChoosers(WebKitWebView* view);
void setFileChooserLanguage(WebKitWebView* view, std::string_view lang);

}  // namespace kt::shell
