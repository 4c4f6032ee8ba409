// The process's watcher of ray progress.
#include "light/progress.h"

RayProgressHook ray_progress_hook = nullptr;
