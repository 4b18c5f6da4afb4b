/*
 * GetController creates a controller through DLLControllerClass and raises the not-assigned error
 * when that reference is still null.
 */
#include "plugin/DLLFunc.h"

#include "platform/rtl/SysUtils.h"

TDLLControllerClass DLLControllerClass = nullptr;

std::string NotAssignedMessage(std::string_view referenceName) {
    return "KTR DLL Internal Error :\rNot Assign \"" + std::string(referenceName) + "\" varible";
}

TDLLBaseController* GetController() {
    if (!DLLControllerClass) throw rtl::Exception(NotAssignedMessage("DLLControllerClass"));
    return DLLControllerClass();
}
