# The SQL dialect adapter alone (the fuzz target links only this), and the ADO-style connection
# and query over SQLite and PostgreSQL.
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
add_library(platform_sql_dialect STATIC ${CMAKE_CURRENT_LIST_DIR}/SqlDialect.cpp)
add_library(platform_sql STATIC ${CMAKE_CURRENT_LIST_DIR}/ADODB.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SqlEngine.cpp ${CMAKE_CURRENT_LIST_DIR}/SqliteEngine.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PgEngine.cpp)
target_link_libraries(platform_sql PUBLIC platform_db platform_sql_dialect
                      PRIVATE SQLite::SQLite3 PostgreSQL::PostgreSQL)
