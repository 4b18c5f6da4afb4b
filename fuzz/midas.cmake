# The wire's frame decoder: a stream of frames as the server reads it; whatever decodes must
# encode again to the same bytes. Seeds in corpus/midas, tokens in midas.dict.
orvane_fuzzer(fuzz_midas_frame platform_midas_wire)
