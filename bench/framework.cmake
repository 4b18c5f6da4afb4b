# The base form: language packages applied and the form converted for a traditional interface.
add_executable(bench_framework ${CMAKE_CURRENT_LIST_DIR}/framework_bench.cpp)
target_link_libraries(bench_framework PRIVATE framework suite_demo benchmark::benchmark
                                               benchmark::benchmark_main)
add_dependencies(bench_framework Ktlanguage)
target_compile_definitions(bench_framework PRIVATE KTLANGUAGE_DIR="$<TARGET_FILE_DIR:Ktlanguage>")
