# Test streams of the stand-in service, made at build time by the ffmpeg tool from its own test
# sources (a moving test picture and a tone): per quality a short FLV clip and its HLS segments,
# which the service loops as live streams, and the same clip as MP4 (its index first, and last) for
# file-style playback tests. Small on purpose: four seconds, low resolutions.
find_program(ZORV_FFMPEG_TOOL ffmpeg REQUIRED)

# quality code -> picture size
set(ZORV_STREAM_QUALITIES 269 258 259 261 264)
set(ZORV_STREAM_SIZE_269 192x108)
set(ZORV_STREAM_SIZE_258 256x144)
set(ZORV_STREAM_SIZE_259 320x180)
set(ZORV_STREAM_SIZE_261 480x270)
set(ZORV_STREAM_SIZE_264 640x360)
# Rooms whose picture is not wide play one of these in every quality.
set(ZORV_STREAM_SHAPES portrait square)
set(ZORV_STREAM_SIZE_portrait 180x320)
set(ZORV_STREAM_SIZE_square 240x240)
set(ZORV_STREAM_SECONDS 4)
set(ZORV_STREAM_SEGMENTS 0 1 2 3)
set(ZORV_STREAM_DIR ${CMAKE_BINARY_DIR}/streams)
# A fuzz build that only type-checks the stand-in and the tests (ZORV_FUZZ_CHECK_REST) plays no
# stream: its client's room visit uses the gcc build's stand-in.
if(ZORV_FUZZ AND ZORV_FUZZ_CHECK_REST)
  add_custom_target(zorv_stream_clips)
  return()
endif()

set(zorv_stream_outputs)
foreach(q IN LISTS ZORV_STREAM_QUALITIES ZORV_STREAM_SHAPES)
  set(dir ${ZORV_STREAM_DIR}/${q})
  set(outputs ${dir}/clip.flv ${dir}/clip.mp4 ${dir}/clip-index-last.mp4)
  foreach(i IN LISTS ZORV_STREAM_SEGMENTS)
    list(APPEND outputs ${dir}/seg${i}.ts)
  endforeach()
  # One keyframe a second, so every HLS segment is one second and a live FLV viewer can
  # start at most a second back.
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${ZORV_FFMPEG_TOOL} -hide_banner -loglevel error -y
      -f lavfi -i testsrc=size=${ZORV_STREAM_SIZE_${q}}:rate=25
      -f lavfi -i sine=frequency=440:sample_rate=44100
      -t ${ZORV_STREAM_SECONDS}
      -c:v libx264 -preset veryfast -tune zerolatency -profile:v baseline -pix_fmt yuv420p
      -g 25 -keyint_min 25 -sc_threshold 0
      -c:a aac -b:a 48k -ac 2
      -f flv ${dir}/clip.flv
    COMMAND ${ZORV_FFMPEG_TOOL} -hide_banner -loglevel error -y -i ${dir}/clip.flv -c copy
      -f hls -hls_time 1 -hls_list_size 0 -hls_segment_filename ${dir}/seg%d.ts ${dir}/clip.m3u8
    COMMAND ${ZORV_FFMPEG_TOOL} -hide_banner -loglevel error -y -i ${dir}/clip.flv -c copy
      -movflags +faststart ${dir}/clip.mp4
    # The same with its index after the media, as a recorder writes it: unplayable without ranges.
    COMMAND ${ZORV_FFMPEG_TOOL} -hide_banner -loglevel error -y -i ${dir}/clip.flv -c copy
      ${dir}/clip-index-last.mp4
    COMMENT "Making the ${q} test stream"
    VERBATIM)
  list(APPEND zorv_stream_outputs ${outputs})
endforeach()
add_custom_target(zorv_stream_clips ALL DEPENDS ${zorv_stream_outputs})
