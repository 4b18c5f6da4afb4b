# The receivables statement through the ADO-style connection against the bare engines.
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
add_executable(bench_sql ${CMAKE_CURRENT_LIST_DIR}/sql_bench.cpp
               ${PROJECT_SOURCE_DIR}/tests/sql/PgCluster.cpp
               ${PROJECT_SOURCE_DIR}/tests/sql/SqlFixture.cpp)
target_link_libraries(bench_sql PRIVATE platform_sql SQLite::SQLite3 PostgreSQL::PostgreSQL
                      benchmark::benchmark benchmark::benchmark_main)
