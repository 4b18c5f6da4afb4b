#include "services/CodeConverter.h"

#include "services/TranslatorU.h"

#include "platform/rtl/ClassBuilder.h"

namespace {

const rtl::TTypeInfo* DesignTypeTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo("TDesignType", {"dtClient", "dtServer"});
    return t;
}

} // namespace

bool ClassChainHas(const rtl::TObject* obj, std::string_view className) {
    if (!obj) return false;
    for (const rtl::TClassInfo* c = obj->ClassInfo(); c; c = c->Parent)
        if (rtl::SameText(c->Name, className)) return true;
    return false;
}

RTL_BEGIN_CLASS(TCodeConverter, vcl::TComponent)
c.Enum("DesignType", &TCodeConverter::DesignType, &TCodeConverter::SetDesignType,
       DesignTypeTypeInfo());
RTL_END_CLASS

TCodeConverter::TCodeConverter(vcl::TComponent* owner) : vcl::TComponent(owner) {
    // The client profile always: the design type from a resource is set only after this.
    {
        TOrvaneIniC ini;
        FSystemCodePage = ini.SystemCodePage;
        FUICodePage = ini.UICodePage;
        FDBCodePage = ini.DBCodePage;
        FUIConvertMode = ini.UIConvertMode;
        FDBConvertMode = ini.DBConvertMode;
    }
    if (FUIConvertMode != 0) FTranslator = vcl::Create<TTranslator>(nullptr);
}

TCodeConverter::~TCodeConverter() {
    vcl::FreeAndNil(FTranslator);
}

std::string TCodeConverter::Big5ToGb(std::string_view text) const {
    if (text.empty() || !FTranslator) return std::string(text);
    return FTranslator->BIG5toGB(text);
}

std::string TCodeConverter::GbToBig5(std::string_view text) const {
    if (text.empty() || !FTranslator) return std::string(text);
    return FTranslator->GBtoBIG5(text);
}

std::string TCodeConverter::ConvertString(uint8_t mode, const std::string& text) const {
    if (mode == 1) return Big5ToGb(text);
    if (mode == 2) return GbToBig5(text);
    return text;
}

ole::Variant TCodeConverter::ConvertText(int kind, const ole::Variant& value) const {
    ole::Variant result = value;
    if (kind == 0 || !FTranslator || value.IsEmpty() || value.IsNull()) return result;
    if (ole::VarIsArray(value)) {
        const int dims = ole::VarArrayDimCount(value);
        if (dims == 1) {
            for (int i = ole::VarArrayLowBound(value, 1); i <= ole::VarArrayHighBound(value, 1);
                 ++i) {
                const ole::Variant& e = value[i];
                if (ole::VarIsArray(e))
                    result[i] = ConvertText(kind, e);
                else if (kind == 1 || kind == 2)
                    result[i] = ConvertString(uint8_t(kind), ole::VarToStr(e));
            }
        } else if (dims == 2) {
            for (int i = ole::VarArrayLowBound(value, 1); i <= ole::VarArrayHighBound(value, 1);
                 ++i)
                for (int j = ole::VarArrayLowBound(value, 2); j <= ole::VarArrayHighBound(value, 2);
                     ++j)
                    result.At({i, j}) = ConvertText(kind, value.At({i, j}));
        }
        return result;
    }
    if (kind == 1 || kind == 2) result = ConvertString(uint8_t(kind), ole::VarToStr(value));
    return result;
}

ole::Variant TCodeConverter::ToUIText(const ole::Variant& value) const {
    return ConvertText(FUIConvertMode, value);
}

ole::Variant TCodeConverter::FromDBText(const ole::Variant& value) const {
    return ConvertText(FDBConvertMode, value);
}

namespace {
int Reverse(uint8_t mode) {
    return mode == 1 ? 2 : mode == 2 ? 1 : 0;
}
} // namespace

ole::Variant TCodeConverter::FromUIText(const ole::Variant& value) const {
    try {
        return ConvertText(Reverse(FUIConvertMode), value);
    } catch (const std::exception&) {
        return value;
    }
}

ole::Variant TCodeConverter::ToDBText(const ole::Variant& value) const {
    try {
        return ConvertText(Reverse(FDBConvertMode), value);
    } catch (const std::exception&) {
        return value;
    }
}
