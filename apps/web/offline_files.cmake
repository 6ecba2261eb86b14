# Writes the site's service worker (cmake -P): the list of the site's files and a version
# made of their contents. -DSITE=<the site's folder> -DTEMPLATE=<service-worker.js.in>
# -DFILES=<names in the site, ;-separated>
set(sums "")
set(names "'./'")
foreach(name IN LISTS FILES)
  if(NOT EXISTS ${SITE}/${name})
    message(FATAL_ERROR "the site has no ${name}")
  endif()
  file(SHA256 ${SITE}/${name} sum)
  string(APPEND sums "${name} ${sum}\n")
  string(APPEND names ", '${name}'")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING ${version} 0 16 ZARVONI_WEB_VERSION)
set(ZARVONI_WEB_FILES ${names})
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
