#pragma once

#include <QString>

namespace wxa {
struct Paths;
}

namespace wxa::shell {

// The two guides beside the program: the user guide and the installation
// A..Z features guide, one document per language.
inline const QString UserGuide = QStringLiteral("WXAUserGuide");
inline const QString FeatureGuide = QStringLiteral("WXAFeatureGuide");

// The document of a guide for a language: the guide's name, the language
// number and ".html" (or ".pdf") in the program folder; when the language
// has none, the language-0 document. Empty when neither exists.
QString helpDocument(const Paths& paths, const QString& guide, int langId);

// The name the language-0 document of a guide has, to tell the user what is
// missing.
QString helpDocumentName(const QString& guide);

}  // namespace wxa::shell
