# The OlvenSim program: the application, the main frame and the worker
# thread, built as a library so the GUI tests drive the very frame the
# program shows; the program itself is only the application's entry point.
# The frame is built on the views library.
if(NOT TARGET olven_simulator_views)
  return()
endif()
set(olven_frame_dir ${CMAKE_CURRENT_LIST_DIR})
set(olven_frame_sources
  ${olven_frame_dir}/App.cpp
  ${olven_frame_dir}/SimulatorFrame.cpp
  ${olven_frame_dir}/FrameInterrupts.cpp
  ${olven_frame_dir}/FrameLayout.cpp
  ${olven_frame_dir}/FrameLoad.cpp
  ${olven_frame_dir}/FrameRunControl.cpp
  ${olven_frame_dir}/FrameToolbar.cpp
  ${olven_frame_dir}/FrameViews.cpp
  ${olven_frame_dir}/SimulatorThread.cpp)

add_library(olven_simulator_frame STATIC ${olven_frame_sources})
target_include_directories(olven_simulator_frame PUBLIC ${olven_frame_dir})
target_link_libraries(olven_simulator_frame PUBLIC olven_simulator_views olven_simulator_model olven_wx_gui)

add_executable(OlvenSim ${olven_frame_dir}/SimulatorMain.cpp)
target_link_libraries(OlvenSim PRIVATE olven_simulator_frame)
install(TARGETS OlvenSim RUNTIME DESTINATION bin)
