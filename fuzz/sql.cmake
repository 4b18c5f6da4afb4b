# The SQL dialect adapter: tokenizing, rewriting for SQLite and PostgreSQL, parameters.
orvane_fuzzer(fuzz_sqldialect platform_sql_dialect)
