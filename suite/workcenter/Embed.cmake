# Writes the text of IN into OUT as the C++ string workcenter::<NAME>.
file(READ ${IN} text)
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\nnamespace workcenter {\nextern const char* const ${NAME};\nconst char* const ${NAME} = R\"__text__(${text})__text__\";\n}\n")
