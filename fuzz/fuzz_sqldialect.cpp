// The SQL dialect adapter: any text is tokenized back to itself, adapted for both engines without
// failing, and every string literal of the text reaches the engine unchanged.
#include "platform/db/SqlDialect.h"

#include <cstdint>
#include <cstdlib>

using namespace db::sql;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    const std::vector<TSqlToken> tokens = Tokenize(sql);
    std::string joined;
    for (const TSqlToken& t : tokens)
        joined += t.Text;
    if (joined != sql) std::abort();
    for (TSqlEngine engine : {TSqlEngine::SQLite, TSqlEngine::PostgreSQL}) {
        const TAdaptedSql out = AdaptSql(sql, engine);
        for (const TSqlToken& t : tokens) {
            if (t.Kind != TSqlTokenKind::String) continue;
            std::string_view literal = t.Text;
            if (literal[0] != '\'') literal.remove_prefix(1); // N'..' loses its N on SQLite
            if (out.Text.find(literal) == std::string::npos) std::abort();
        }
        // Every parameter number refers to a listed name.
        if (out.Params.size() != ParameterNames(sql).size()) std::abort();
    }
    DatabasePrefixes(sql);
    return 0;
}
