// Reading language packages without applying them: the language folder of the interface's
// code page and the message texts ("//<name>/@Msg") a package holds.
#pragma once

#include "services/OrvaneINI.h"

#include "platform/xml/Dom.h"

#include <string>
#include <string_view>

// The n-th (from 0) part of text split at separator; empty past the last.
std::string GetToken(std::string_view text, char separator, int n);
// The text of an attribute node; empty for any other node.
std::string AttributeText(const xml::Node& node);
// The language folder of the design type's configuration, with a trailing separator, or empty.
std::string LangFolder(TDesignType designType);
// The message text messageName of the package className, or def when there is none.
std::string LookupLangText(TDesignType designType, const std::string& className,
                           const std::string& messageName, const std::string& def);
