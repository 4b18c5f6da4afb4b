# The wire over loopback: a small call's round trip, a large result against the same call in
# process, and calls per second with 32 clients at once.
add_executable(bench_midas ${CMAKE_CURRENT_LIST_DIR}/midas_bench.cpp)
target_link_libraries(bench_midas PRIVATE platform_midas benchmark::benchmark benchmark::benchmark_main)
