# The two bundles of the build:
#   <build>/Bastion Guardpoint.app/Contents/{Info.plist, track.plist, MacOS/, Resources/}
#   .../Contents/Resources/ActiveGuardSentinelWarden.app/Contents/{Info.plist, MacOS/, Resources/}
# A program joins its bundle with bg_bundle_program(); the shared contents (text table,
# images, shipped database, stand-in tools) are copied by the target bg_bundles once
# every folder of the project has been read.
include_guard(GLOBAL)

set(BG_APP_BUNDLE_DIR "${PROJECT_BINARY_DIR}/Bastion Guardpoint.app" CACHE INTERNAL "")
set(BG_AGENT_BUNDLE_DIR "${BG_APP_BUNDLE_DIR}/Contents/Resources/ActiveGuardSentinelWarden.app" CACHE INTERNAL "")

# Values of the Info.plist templates; the demo and the tests override the two addresses
# in the bundle they run.
set(BG_SHORT_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}" CACHE INTERNAL "")
set(BG_BUNDLE_VERSION "1" CACHE INTERNAL "") # the build number, counted on its own
set(BG_UPDATE_FEED_URL "https://updates.example.com/bastionguardpoint/appcast.xml" CACHE STRING
    "The application's update feed")
set(BG_DEFINITIONS_SERVER "definitions.example.com" CACHE STRING "Host of the definitions server")

# The publisher's key, "SUPublicEDKey" of the application's Info.plist: a release is
# installed only when its archive's signature verifies against it. Without one the
# build makes a development key pair of its own, kept in the build folder (the
# private key is never put in a bundle), so that the tests and the demo can sign.
set(BG_UPDATE_PUBLIC_ED_KEY "" CACHE STRING
    "The publisher's Ed25519 public key (Base64 of its 32 raw bytes) that releases are verified against")
set(BG_DEVELOPMENT_SIGNING_KEY "${PROJECT_BINARY_DIR}/update-signing/private.pem" CACHE INTERNAL "")
if(BG_UPDATE_PUBLIC_ED_KEY STREQUAL "")
  find_program(BG_OPENSSL openssl REQUIRED)
  if(NOT EXISTS "${BG_DEVELOPMENT_SIGNING_KEY}")
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/update-signing")
    execute_process(COMMAND ${BG_OPENSSL} genpkey -algorithm ed25519 -out "${BG_DEVELOPMENT_SIGNING_KEY}"
                    COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD "${BG_DEVELOPMENT_SIGNING_KEY}" PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
  execute_process(
    COMMAND sh -c "\"$0\" pkey -in \"$1\" -pubout -outform DER | tail -c 32 | \"$0\" base64 -A"
            ${BG_OPENSSL} "${BG_DEVELOPMENT_SIGNING_KEY}"
    OUTPUT_VARIABLE public_key COMMAND_ERROR_IS_FATAL ANY)
  set(BG_PUBLIC_ED_KEY "${public_key}" CACHE INTERNAL "")
else()
  # 32 bytes in Base64: 43 characters, the last carrying two zero bits, and one "=".
  string(LENGTH "${BG_UPDATE_PUBLIC_ED_KEY}" key_length)
  if(NOT key_length EQUAL 44 OR NOT BG_UPDATE_PUBLIC_ED_KEY MATCHES "^[A-Za-z0-9+/]+[AEIMQUYcgkosw048]=$")
    message(FATAL_ERROR "BG_UPDATE_PUBLIC_ED_KEY is not the Base64 of a 32-byte Ed25519 public key")
  endif()
  set(BG_PUBLIC_ED_KEY "${BG_UPDATE_PUBLIC_ED_KEY}" CACHE INTERNAL "")
  file(REMOVE "${BG_DEVELOPMENT_SIGNING_KEY}")
endif()

# bg_bundle_program(TARGET BUNDLE_DIR INFO_PLIST_TEMPLATE): builds TARGET into
# BUNDLE_DIR/Contents/MacOS under the executable name of its Info.plist.
function(bg_bundle_program target bundle_dir template)
  configure_file(${template} "${bundle_dir}/Contents/Info.plist" @ONLY)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${bundle_dir}/Contents/MacOS")
  set_property(GLOBAL APPEND PROPERTY BG_BUNDLE_PROGRAMS ${target})
endfunction()

function(bg_finish_bundles)
  set(resources ${PROJECT_SOURCE_DIR}/resources)
  set(images ${PROJECT_BINARY_DIR}/resources/images)
  set(database ${PROJECT_BINARY_DIR}/resources/BGX.db)
  set(app_resources "${BG_APP_BUNDLE_DIR}/Contents/Resources")
  set(agent_resources "${BG_AGENT_BUNDLE_DIR}/Contents/Resources")

  add_executable(bg_draw_images ${resources}/images/DrawImages.cpp)
  target_link_libraries(bg_draw_images PRIVATE Qt6::Gui)
  set(image_files AppIcon.png AttentionShield.png singletick.png exclamationM.png systemdefault.png
    "macos el-capitan.png" macos-Sierra.png "macos high-sierra.png" macosmojave.png "macOs Catalina.png"
    vb128.png tps128.png tds128.png tf128.png pm128.png)
  list(TRANSFORM image_files PREPEND ${images}/ OUTPUT_VARIABLE image_paths)
  add_custom_command(OUTPUT ${image_paths}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${images}
    COMMAND bg_draw_images ${images}
    DEPENDS bg_draw_images
    COMMENT "Drawing the bundle images")

  # The shipped database is copied when the build has made one.
  set(copy_if_present ${PROJECT_BINARY_DIR}/CopyIfPresent.cmake)
  file(WRITE ${copy_if_present}
    "if(EXISTS \"\${SOURCE}\")\n  file(COPY_FILE \"\${SOURCE}\" \"\${DESTINATION}\" ONLY_IF_DIFFERENT)\nendif()\n")

  get_property(tools GLOBAL PROPERTY BG_STANDIN_TOOLS)
  set(copy_tools "")
  foreach(tool IN LISTS tools)
    list(APPEND copy_tools
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${tool}> "${BG_APP_BUNDLE_DIR}/Contents/MacOS/"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${tool}> "${BG_AGENT_BUNDLE_DIR}/Contents/MacOS/")
  endforeach()

  add_custom_target(bg_bundles ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory "${app_resources}" "${agent_resources}"
            "${BG_APP_BUNDLE_DIR}/Contents/MacOS" "${BG_AGENT_BUNDLE_DIR}/Contents/MacOS"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${resources}/track.plist "${BG_APP_BUNDLE_DIR}/Contents/"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${resources}/English.plist ${image_paths} "${app_resources}/"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${resources}/English.plist ${image_paths} "${agent_resources}/"
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${database} "-DDESTINATION=${app_resources}/BGX.db" -P ${copy_if_present}
    ${copy_tools}
    DEPENDS ${image_paths} ${resources}/track.plist ${resources}/English.plist
    COMMENT "Laying out the application bundles"
    VERBATIM)
  get_property(programs GLOBAL PROPERTY BG_BUNDLE_PROGRAMS)
  foreach(dependency IN LISTS programs tools)
    add_dependencies(bg_bundles ${dependency})
  endforeach()
  if(TARGET sample_database)
    add_dependencies(bg_bundles sample_database)
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL bg_finish_bundles)
