// What a piece of state may be touched under, said where the compiler can
// check it: clang's thread-safety analysis reads these attributes (a field
// GUARDED_BY a mutex read without it held is an error under
// -Werror=thread-safety); every other compiler sees nothing. The annotated
// mutex and its lock, which the analysis needs because the standard library's
// carry no attributes, are in containers/core/mutex.h.
#pragma once

#if defined(__clang__)
#define QUILLBOX_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define QUILLBOX_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) QUILLBOX_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY QUILLBOX_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) QUILLBOX_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) QUILLBOX_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) QUILLBOX_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) QUILLBOX_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) QUILLBOX_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QUILLBOX_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS QUILLBOX_THREAD_ATTRIBUTE(no_thread_safety_analysis)
