// A library that is no job library: it lacks the export GetSvrController.
extern "C" __attribute__((visibility("default"))) int NotAJob() {
    return 1;
}
