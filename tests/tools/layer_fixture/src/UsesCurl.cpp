#include <curl/curl.h>

#include "engine/platform/HttpClient.h"
