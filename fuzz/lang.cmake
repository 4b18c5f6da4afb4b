# The language packages: any document applied to a form with the usual kinds of controls.
orvane_fuzzer(fuzz_langpackage services)
