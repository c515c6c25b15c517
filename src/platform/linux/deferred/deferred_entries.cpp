// Entry points of libraries only some programs need, bound on first call:
// the window, GL and HTTP libraries, and those of databases, JSON, XML,
// MIDI files, pictures, compressed packages, sound, audio CDs, fonts and
// message digests.
// MIDI files, pictures and compressed packages, and the polygon tessellator.
//
// A program that opens no window and fetches nothing never needs X11, GL or
// libcurl, yet the dynamic loader spent a third of an empty program's start
// loading and relocating them and the libraries they pull in (TLS, Kerberos,
// LDAP, xcb and more) and running their initialisers. The engine binary
// defines each entry it calls as a jump through a slot; the slot starts at a
// binder that loads the library, looks the entry up and fills the slot. The
// libraries stay on the link line: with --as-needed, a library whose every
// call the engine makes is listed below is not recorded as needed, and one
// that a new, unlisted call reaches directly loads at start again
// (tests/e2e/deferred_libraries.sh notices that).
//
// Only the engine binary links this; tests and tools load the libraries as
// usual. On other architectures nothing is defined here and the libraries
// load at start as before.
#if defined(__x86_64__) && defined(__ELF__)

// The entry jumps through its slot; the binder keeps every argument
// register (the integer ones, the vector count of variadic calls in %al, the
// first eight vector registers) and tail-jumps to the bound address, so the
// call reaches the library as if made directly.
asm(R"(
  .macro DEFERRED_LIBRARY id, file
    .pushsection .rodata.deferred_file_\id,"a",@progbits
  .Ldeferred_file_\id: .asciz "\file"
    .popsection
    .pushsection .data.deferred_library_\id,"aw",@progbits
    .p2align 3
  .Ldeferred_library_\id: .quad .Ldeferred_file_\id, 0
    .popsection
  .endm

  .macro DEFERRED_ENTRY id, name
    .pushsection .text.deferred_\name,"ax",@progbits
    .globl \name
    .hidden \name
    .type \name,@function
    .p2align 4
  \name:
    jmp *.Ldeferred_entry_\name(%rip)
  .Ldeferred_bind_\name:
    leaq .Ldeferred_entry_\name(%rip), %r11
    jmp quarix_deferred_bind
    .size \name, .-\name
    .popsection
    .pushsection .data.deferred_entry_\name,"aw",@progbits
    .p2align 3
  .Ldeferred_entry_\name: .quad .Ldeferred_bind_\name, .Ldeferred_name_\name, .Ldeferred_library_\id
    .popsection
    .pushsection .rodata.deferred_name_\name,"a",@progbits
  .Ldeferred_name_\name: .asciz "\name"
    .popsection
  .endm

  .pushsection .text.quarix_deferred_bind,"ax",@progbits
  .p2align 4
  .type quarix_deferred_bind,@function
quarix_deferred_bind:
  pushq %rbp
  movq %rsp, %rbp
  pushq %rdi
  pushq %rsi
  pushq %rdx
  pushq %rcx
  pushq %r8
  pushq %r9
  pushq %rax
  pushq %r10
  subq $128, %rsp
  movdqa %xmm0, 0(%rsp)
  movdqa %xmm1, 16(%rsp)
  movdqa %xmm2, 32(%rsp)
  movdqa %xmm3, 48(%rsp)
  movdqa %xmm4, 64(%rsp)
  movdqa %xmm5, 80(%rsp)
  movdqa %xmm6, 96(%rsp)
  movdqa %xmm7, 112(%rsp)
  movq %r11, %rdi
  call quarix_bind_deferred_entry
  movq %rax, %r11
  movdqa 0(%rsp), %xmm0
  movdqa 16(%rsp), %xmm1
  movdqa 32(%rsp), %xmm2
  movdqa 48(%rsp), %xmm3
  movdqa 64(%rsp), %xmm4
  movdqa 80(%rsp), %xmm5
  movdqa 96(%rsp), %xmm6
  movdqa 112(%rsp), %xmm7
  addq $128, %rsp
  popq %r10
  popq %rax
  popq %r9
  popq %r8
  popq %rcx
  popq %rdx
  popq %rsi
  popq %rdi
  popq %rbp
  jmp *%r11
  .size quarix_deferred_bind, .-quarix_deferred_bind
  .popsection
)");

// The entries the engine calls, by library. A call to an entry missing here
// links against the library itself, which then loads at start again.
asm(R"(
  DEFERRED_LIBRARY x11, libX11.so.6
  DEFERRED_ENTRY x11, XAllocSizeHints
  DEFERRED_ENTRY x11, XAllocWMHints
  DEFERRED_ENTRY x11, XChangeProperty
  DEFERRED_ENTRY x11, XCheckTypedWindowEvent
  DEFERRED_ENTRY x11, XCloseDisplay
  DEFERRED_ENTRY x11, XCloseIM
  DEFERRED_ENTRY x11, XConvertSelection
  DEFERRED_ENTRY x11, XCreateColormap
  DEFERRED_ENTRY x11, XCreateFontCursor
  DEFERRED_ENTRY x11, XCreateGC
  DEFERRED_ENTRY x11, XCreateIC
  DEFERRED_ENTRY x11, XCreateSimpleWindow
  DEFERRED_ENTRY x11, XCreateWindow
  DEFERRED_ENTRY x11, XDefineCursor
  DEFERRED_ENTRY x11, XDeleteProperty
  DEFERRED_ENTRY x11, XDestroyIC
  DEFERRED_ENTRY x11, XDestroyWindow
  DEFERRED_ENTRY x11, XDisplayName
  DEFERRED_ENTRY x11, XDrawRectangle
  DEFERRED_ENTRY x11, XDrawString
  DEFERRED_ENTRY x11, XFetchName
  DEFERRED_ENTRY x11, XFillRectangle
  DEFERRED_ENTRY x11, XFilterEvent
  DEFERRED_ENTRY x11, XFlush
  DEFERRED_ENTRY x11, XFree
  DEFERRED_ENTRY x11, XFreeColormap
  DEFERRED_ENTRY x11, XFreeCursor
  DEFERRED_ENTRY x11, XFreeEventData
  DEFERRED_ENTRY x11, XFreeFont
  DEFERRED_ENTRY x11, XFreeGC
  DEFERRED_ENTRY x11, XGetAtomName
  DEFERRED_ENTRY x11, XGetClassHint
  DEFERRED_ENTRY x11, XGetErrorText
  DEFERRED_ENTRY x11, XGetEventData
  DEFERRED_ENTRY x11, XGetImage
  DEFERRED_ENTRY x11, XGetInputFocus
  DEFERRED_ENTRY x11, XGetSelectionOwner
  DEFERRED_ENTRY x11, XGetVisualInfo
  DEFERRED_ENTRY x11, XGetWindowAttributes
  DEFERRED_ENTRY x11, XGetWindowProperty
  DEFERRED_ENTRY x11, XGrabKeyboard
  DEFERRED_ENTRY x11, XGrabPointer
  DEFERRED_ENTRY x11, XIconifyWindow
  DEFERRED_ENTRY x11, XIfEvent
  DEFERRED_ENTRY x11, XInitThreads
  DEFERRED_ENTRY x11, XInternAtom
  DEFERRED_ENTRY x11, XInternAtoms
  DEFERRED_ENTRY x11, XLoadQueryFont
  DEFERRED_ENTRY x11, XLookupKeysym
  DEFERRED_ENTRY x11, XLookupString
  DEFERRED_ENTRY x11, XLowerWindow
  DEFERRED_ENTRY x11, XMapRaised
  DEFERRED_ENTRY x11, XMoveResizeWindow
  DEFERRED_ENTRY x11, XMoveWindow
  DEFERRED_ENTRY x11, XNextEvent
  DEFERRED_ENTRY x11, XOpenDisplay
  DEFERRED_ENTRY x11, XOpenIM
  DEFERRED_ENTRY x11, XPending
  DEFERRED_ENTRY x11, XQueryExtension
  DEFERRED_ENTRY x11, XQueryPointer
  DEFERRED_ENTRY x11, XQueryTree
  DEFERRED_ENTRY x11, XRaiseWindow
  DEFERRED_ENTRY x11, XRefreshKeyboardMapping
  DEFERRED_ENTRY x11, XResizeWindow
  DEFERRED_ENTRY x11, XSelectInput
  DEFERRED_ENTRY x11, XSendEvent
  DEFERRED_ENTRY x11, XSetClassHint
  DEFERRED_ENTRY x11, XSetErrorHandler
  DEFERRED_ENTRY x11, XSetFont
  DEFERRED_ENTRY x11, XSetForeground
  DEFERRED_ENTRY x11, XSetICFocus
  DEFERRED_ENTRY x11, XSetIOErrorHandler
  DEFERRED_ENTRY x11, XSetInputFocus
  DEFERRED_ENTRY x11, XSetSelectionOwner
  DEFERRED_ENTRY x11, XSetTransientForHint
  DEFERRED_ENTRY x11, XSetWMHints
  DEFERRED_ENTRY x11, XSetWMNormalHints
  DEFERRED_ENTRY x11, XSetWMProtocols
  DEFERRED_ENTRY x11, XSync
  DEFERRED_ENTRY x11, XTranslateCoordinates
  DEFERRED_ENTRY x11, XUngrabKeyboard
  DEFERRED_ENTRY x11, XUngrabPointer
  DEFERRED_ENTRY x11, XUnmapWindow
  DEFERRED_ENTRY x11, XUnsetICFocus
  DEFERRED_ENTRY x11, XVisualIDFromVisual
  DEFERRED_ENTRY x11, XkbSetDetectableAutoRepeat
  DEFERRED_ENTRY x11, Xutf8LookupString
  DEFERRED_ENTRY x11, Xutf8SetWMProperties

  // The child windows of the engine's window.
  DEFERRED_ENTRY x11, XMapWindow
  // Movies drawn into them.
  DEFERRED_ENTRY x11, XCreateImage
  DEFERRED_ENTRY x11, XPutImage

  DEFERRED_LIBRARY xfixes, libXfixes.so.3
  DEFERRED_ENTRY xfixes, XFixesHideCursor
  DEFERRED_ENTRY xfixes, XFixesShowCursor

  DEFERRED_LIBRARY xrandr, libXrandr.so.2
  DEFERRED_ENTRY xrandr, XRRQueryExtension
  DEFERRED_ENTRY xrandr, XRRSelectInput
  DEFERRED_ENTRY xrandr, XRRUpdateConfiguration

  DEFERRED_LIBRARY xss, libXss.so.1
  DEFERRED_ENTRY xss, XScreenSaverSuspend

  DEFERRED_LIBRARY xtst, libXtst.so.6
  DEFERRED_ENTRY xtst, XTestFakeButtonEvent
  DEFERRED_ENTRY xtst, XTestFakeMotionEvent
  DEFERRED_ENTRY xtst, XTestQueryExtension

  DEFERRED_LIBRARY xi, libXi.so.6
  DEFERRED_ENTRY xi, XIFreeDeviceInfo
  DEFERRED_ENTRY xi, XIGetProperty
  DEFERRED_ENTRY xi, XIGetSelectedEvents
  DEFERRED_ENTRY xi, XIQueryDevice
  DEFERRED_ENTRY xi, XIQueryVersion
  DEFERRED_ENTRY xi, XISelectEvents

  DEFERRED_LIBRARY gl, libGL.so.1
  DEFERRED_ENTRY gl, glAlphaFunc
  DEFERRED_ENTRY gl, glBindTexture
  DEFERRED_ENTRY gl, glBlendFunc
  DEFERRED_ENTRY gl, glClear
  DEFERRED_ENTRY gl, glClearColor
  DEFERRED_ENTRY gl, glClearDepth
  DEFERRED_ENTRY gl, glClearStencil
  DEFERRED_ENTRY gl, glColor4f
  DEFERRED_ENTRY gl, glColorMask
  DEFERRED_ENTRY gl, glColorMaterial
  DEFERRED_ENTRY gl, glColorPointer
  DEFERRED_ENTRY gl, glCopyTexSubImage2D
  DEFERRED_ENTRY gl, glCullFace
  DEFERRED_ENTRY gl, glDeleteTextures
  DEFERRED_ENTRY gl, glDepthFunc
  DEFERRED_ENTRY gl, glDepthMask
  DEFERRED_ENTRY gl, glDisable
  DEFERRED_ENTRY gl, glDisableClientState
  DEFERRED_ENTRY gl, glDrawElements
  DEFERRED_ENTRY gl, glEnable
  DEFERRED_ENTRY gl, glEnableClientState
  DEFERRED_ENTRY gl, glFlush
  DEFERRED_ENTRY gl, glFogf
  DEFERRED_ENTRY gl, glFogfv
  DEFERRED_ENTRY gl, glFogi
  DEFERRED_ENTRY gl, glGenTextures
  DEFERRED_ENTRY gl, glGetIntegerv
  DEFERRED_ENTRY gl, glGetString
  DEFERRED_ENTRY gl, glGetTexImage
  DEFERRED_ENTRY gl, glHint
  DEFERRED_ENTRY gl, glIsEnabled
  DEFERRED_ENTRY gl, glLightModelfv
  DEFERRED_ENTRY gl, glLightModeli
  DEFERRED_ENTRY gl, glLightf
  DEFERRED_ENTRY gl, glLightfv
  DEFERRED_ENTRY gl, glLoadMatrixf
  DEFERRED_ENTRY gl, glMaterialf
  DEFERRED_ENTRY gl, glMaterialfv
  DEFERRED_ENTRY gl, glMatrixMode
  DEFERRED_ENTRY gl, glNormalPointer
  DEFERRED_ENTRY gl, glPixelStorei
  DEFERRED_ENTRY gl, glPointSize
  DEFERRED_ENTRY gl, glPolygonMode
  DEFERRED_ENTRY gl, glPolygonOffset
  DEFERRED_ENTRY gl, glPopMatrix
  DEFERRED_ENTRY gl, glPushMatrix
  DEFERRED_ENTRY gl, glShadeModel
  DEFERRED_ENTRY gl, glStencilFunc
  DEFERRED_ENTRY gl, glStencilOp
  DEFERRED_ENTRY gl, glTexCoordPointer
  DEFERRED_ENTRY gl, glTexEnvf
  DEFERRED_ENTRY gl, glTexEnvfv
  DEFERRED_ENTRY gl, glTexEnvi
  DEFERRED_ENTRY gl, glTexImage2D
  DEFERRED_ENTRY gl, glTexParameteri
  DEFERRED_ENTRY gl, glTexSubImage2D
  DEFERRED_ENTRY gl, glVertexPointer
  DEFERRED_ENTRY gl, glViewport
  DEFERRED_ENTRY gl, glXChooseFBConfig
  DEFERRED_ENTRY gl, glXCreateNewContext
  DEFERRED_ENTRY gl, glXDestroyContext
  DEFERRED_ENTRY gl, glXGetClientString
  DEFERRED_ENTRY gl, glXGetCurrentContext
  DEFERRED_ENTRY gl, glXGetVisualFromFBConfig
  DEFERRED_ENTRY gl, glXMakeContextCurrent
  DEFERRED_ENTRY gl, glXQueryExtensionsString
  DEFERRED_ENTRY gl, glXSwapBuffers

  DEFERRED_LIBRARY glu, libGLU.so.1
  DEFERRED_ENTRY glu, gluNewTess
  DEFERRED_ENTRY glu, gluTessBeginContour
  DEFERRED_ENTRY glu, gluTessBeginPolygon
  DEFERRED_ENTRY glu, gluTessCallback
  DEFERRED_ENTRY glu, gluTessEndContour
  DEFERRED_ENTRY glu, gluTessEndPolygon
  DEFERRED_ENTRY glu, gluTessProperty
  DEFERRED_ENTRY glu, gluTessVertex

  DEFERRED_LIBRARY glew, libGLEW.so.2.2
  DEFERRED_ENTRY glew, glewGetErrorString
  DEFERRED_ENTRY glew, glewGetString
  DEFERRED_ENTRY glew, glewInit

  DEFERRED_LIBRARY curl, libcurl.so.4
  DEFERRED_ENTRY curl, curl_easy_cleanup
  DEFERRED_ENTRY curl, curl_easy_getinfo
  DEFERRED_ENTRY curl, curl_easy_init
  DEFERRED_ENTRY curl, curl_easy_perform
  DEFERRED_ENTRY curl, curl_easy_setopt
  DEFERRED_ENTRY curl, curl_easy_strerror
  DEFERRED_ENTRY curl, curl_free
  DEFERRED_ENTRY curl, curl_global_init
  DEFERRED_ENTRY curl, curl_slist_append
  DEFERRED_ENTRY curl, curl_slist_free_all
  DEFERRED_ENTRY curl, curl_url
  DEFERRED_ENTRY curl, curl_url_cleanup
  DEFERRED_ENTRY curl, curl_url_get
  DEFERRED_ENTRY curl, curl_url_set
  DEFERRED_ENTRY curl, curl_url_strerror

  DEFERRED_LIBRARY sqlite, libsqlite3.so.0
  DEFERRED_ENTRY sqlite, sqlite3_bind_blob
  DEFERRED_ENTRY sqlite, sqlite3_bind_double
  DEFERRED_ENTRY sqlite, sqlite3_bind_int
  DEFERRED_ENTRY sqlite, sqlite3_bind_int64
  DEFERRED_ENTRY sqlite, sqlite3_bind_null
  DEFERRED_ENTRY sqlite, sqlite3_bind_parameter_count
  DEFERRED_ENTRY sqlite, sqlite3_bind_parameter_index
  DEFERRED_ENTRY sqlite, sqlite3_bind_text
  DEFERRED_ENTRY sqlite, sqlite3_busy_timeout
  DEFERRED_ENTRY sqlite, sqlite3_close
  DEFERRED_ENTRY sqlite, sqlite3_close_v2
  DEFERRED_ENTRY sqlite, sqlite3_column_blob
  DEFERRED_ENTRY sqlite, sqlite3_column_bytes
  DEFERRED_ENTRY sqlite, sqlite3_column_count
  DEFERRED_ENTRY sqlite, sqlite3_column_double
  DEFERRED_ENTRY sqlite, sqlite3_column_int
  DEFERRED_ENTRY sqlite, sqlite3_column_int64
  DEFERRED_ENTRY sqlite, sqlite3_column_name
  DEFERRED_ENTRY sqlite, sqlite3_column_text
  DEFERRED_ENTRY sqlite, sqlite3_column_type
  DEFERRED_ENTRY sqlite, sqlite3_db_handle
  DEFERRED_ENTRY sqlite, sqlite3_errmsg
  DEFERRED_ENTRY sqlite, sqlite3_errstr
  DEFERRED_ENTRY sqlite, sqlite3_exec
  DEFERRED_ENTRY sqlite, sqlite3_finalize
  DEFERRED_ENTRY sqlite, sqlite3_open_v2
  DEFERRED_ENTRY sqlite, sqlite3_prepare_v2
  DEFERRED_ENTRY sqlite, sqlite3_step

  DEFERRED_LIBRARY json, libjsoncpp.so.25
  DEFERRED_ENTRY json, _ZN4Json17CharReaderBuilderC1Ev
  DEFERRED_ENTRY json, _ZN4Json17CharReaderBuilderD1Ev
  DEFERRED_ENTRY json, _ZN4Json17CharReaderBuilderixERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE
  DEFERRED_ENTRY json, _ZN4Json5ValueC1ENS_9ValueTypeE
  DEFERRED_ENTRY json, _ZN4Json5ValueC1Eb
  DEFERRED_ENTRY json, _ZN4Json5ValueC1Ei
  DEFERRED_ENTRY json, _ZN4Json5ValueD1Ev
  DEFERRED_ENTRY json, _ZN4Json5ValueaSEOS0_
  DEFERRED_ENTRY json, _ZNK4Json17CharReaderBuilder13newCharReaderEv
  DEFERRED_ENTRY json, _ZNK4Json5Value14getMemberNamesB5cxx11Ev
  DEFERRED_ENTRY json, _ZNK4Json5Value4sizeEv
  DEFERRED_ENTRY json, _ZNK4Json5Value4typeEv
  DEFERRED_ENTRY json, _ZNK4Json5Value5asIntEv
  DEFERRED_ENTRY json, _ZNK4Json5Value5isIntEv
  DEFERRED_ENTRY json, _ZNK4Json5Value6asBoolEv
  DEFERRED_ENTRY json, _ZNK4Json5Value6asUIntEv
  DEFERRED_ENTRY json, _ZNK4Json5Value6isUIntEv
  DEFERRED_ENTRY json, _ZNK4Json5Value8asDoubleEv
  DEFERRED_ENTRY json, _ZNK4Json5Value8asStringB5cxx11Ev
  DEFERRED_ENTRY json, _ZNK4Json5ValueixERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE
  DEFERRED_ENTRY json, _ZNK4Json5ValueixEj

  DEFERRED_LIBRARY expat, libexpat.so.1
  DEFERRED_ENTRY expat, XML_ErrorString
  DEFERRED_ENTRY expat, XML_GetCurrentLineNumber
  DEFERRED_ENTRY expat, XML_GetErrorCode
  DEFERRED_ENTRY expat, XML_Parse
  DEFERRED_ENTRY expat, XML_ParserCreate
  DEFERRED_ENTRY expat, XML_ParserFree
  DEFERRED_ENTRY expat, XML_SetCharacterDataHandler
  DEFERRED_ENTRY expat, XML_SetElementHandler
  DEFERRED_ENTRY expat, XML_SetParamEntityParsing
  DEFERRED_ENTRY expat, XML_SetUserData

  DEFERRED_LIBRARY smf, libsmf.so.0
  DEFERRED_ENTRY smf, smf_delete
  DEFERRED_ENTRY smf, smf_event_is_metadata
  DEFERRED_ENTRY smf, smf_get_next_event
  DEFERRED_ENTRY smf, smf_load_from_memory
  DEFERRED_ENTRY smf, smf_rewind

  DEFERRED_LIBRARY glib, libglib-2.0.so.0
  DEFERRED_ENTRY glib, g_log_set_handler

  DEFERRED_LIBRARY png, libpng16.so.16
  DEFERRED_ENTRY png, png_create_info_struct
  DEFERRED_ENTRY png, png_create_read_struct
  DEFERRED_ENTRY png, png_create_read_struct_2
  DEFERRED_ENTRY png, png_create_write_struct
  DEFERRED_ENTRY png, png_destroy_read_struct
  DEFERRED_ENTRY png, png_destroy_write_struct
  DEFERRED_ENTRY png, png_error
  DEFERRED_ENTRY png, png_get_IHDR
  DEFERRED_ENTRY png, png_get_io_ptr
  DEFERRED_ENTRY png, png_get_rowbytes
  DEFERRED_ENTRY png, png_get_valid
  DEFERRED_ENTRY png, png_longjmp
  DEFERRED_ENTRY png, png_read_end
  DEFERRED_ENTRY png, png_read_image
  DEFERRED_ENTRY png, png_read_info
  DEFERRED_ENTRY png, png_read_update_info
  DEFERRED_ENTRY png, png_set_IHDR
  DEFERRED_ENTRY png, png_set_expand_gray_1_2_4_to_8
  DEFERRED_ENTRY png, png_set_gray_to_rgb
  DEFERRED_ENTRY png, png_set_interlace_handling
  DEFERRED_ENTRY png, png_set_longjmp_fn
  DEFERRED_ENTRY png, png_set_packing
  DEFERRED_ENTRY png, png_set_palette_to_rgb
  DEFERRED_ENTRY png, png_set_read_fn
  DEFERRED_ENTRY png, png_set_rows
  DEFERRED_ENTRY png, png_set_sig_bytes
  DEFERRED_ENTRY png, png_set_strip_16
  DEFERRED_ENTRY png, png_set_tRNS_to_alpha
  DEFERRED_ENTRY png, png_set_user_limits
  DEFERRED_ENTRY png, png_set_write_fn
  DEFERRED_ENTRY png, png_sig_cmp
  DEFERRED_ENTRY png, png_write_png

  DEFERRED_LIBRARY jpeg, libjpeg.so.62
  DEFERRED_ENTRY jpeg, jpeg_CreateCompress
  DEFERRED_ENTRY jpeg, jpeg_CreateDecompress
  DEFERRED_ENTRY jpeg, jpeg_calc_output_dimensions
  DEFERRED_ENTRY jpeg, jpeg_destroy_compress
  DEFERRED_ENTRY jpeg, jpeg_destroy_decompress
  DEFERRED_ENTRY jpeg, jpeg_finish_compress
  DEFERRED_ENTRY jpeg, jpeg_finish_decompress
  DEFERRED_ENTRY jpeg, jpeg_read_header
  DEFERRED_ENTRY jpeg, jpeg_read_scanlines
  DEFERRED_ENTRY jpeg, jpeg_resync_to_restart
  DEFERRED_ENTRY jpeg, jpeg_set_defaults
  DEFERRED_ENTRY jpeg, jpeg_set_quality
  DEFERRED_ENTRY jpeg, jpeg_start_compress
  DEFERRED_ENTRY jpeg, jpeg_start_decompress
  DEFERRED_ENTRY jpeg, jpeg_std_error
  DEFERRED_ENTRY jpeg, jpeg_stdio_dest
  DEFERRED_ENTRY jpeg, jpeg_write_scanlines

  DEFERRED_LIBRARY bzip2, libbz2.so.1.0
  DEFERRED_ENTRY bzip2, BZ2_bzBuffToBuffCompress
  DEFERRED_ENTRY bzip2, BZ2_bzBuffToBuffDecompress

  DEFERRED_LIBRARY zstd, libzstd.so.1
  DEFERRED_ENTRY zstd, ZSTD_CCtx_setParameter
  DEFERRED_ENTRY zstd, ZSTD_compress2
  DEFERRED_ENTRY zstd, ZSTD_compressBound
  DEFERRED_ENTRY zstd, ZSTD_createCCtx
  DEFERRED_ENTRY zstd, ZSTD_freeCCtx
  DEFERRED_ENTRY zstd, ZSTD_isError
  DEFERRED_LIBRARY openal, libopenal.so.1
  DEFERRED_ENTRY openal, alBufferData
  DEFERRED_ENTRY openal, alDeleteBuffers
  DEFERRED_ENTRY openal, alDeleteSources
  DEFERRED_ENTRY openal, alGenBuffers
  DEFERRED_ENTRY openal, alGenSources
  DEFERRED_ENTRY openal, alGetError
  DEFERRED_ENTRY openal, alGetProcAddress
  DEFERRED_ENTRY openal, alGetSourcei
  DEFERRED_ENTRY openal, alIsExtensionPresent
  DEFERRED_ENTRY openal, alListener3f
  DEFERRED_ENTRY openal, alListenerfv
  DEFERRED_ENTRY openal, alSource3f
  DEFERRED_ENTRY openal, alSource3i
  DEFERRED_ENTRY openal, alSourcePause
  DEFERRED_ENTRY openal, alSourcePlay
  DEFERRED_ENTRY openal, alSourceQueueBuffers
  DEFERRED_ENTRY openal, alSourceStop
  DEFERRED_ENTRY openal, alSourceUnqueueBuffers
  DEFERRED_ENTRY openal, alSourcef
  DEFERRED_ENTRY openal, alSourcei
  DEFERRED_ENTRY openal, alcCloseDevice
  DEFERRED_ENTRY openal, alcCreateContext
  DEFERRED_ENTRY openal, alcDestroyContext
  DEFERRED_ENTRY openal, alcGetError
  DEFERRED_ENTRY openal, alcGetIntegerv
  DEFERRED_ENTRY openal, alcIsExtensionPresent
  DEFERRED_ENTRY openal, alcMakeContextCurrent
  DEFERRED_ENTRY openal, alcOpenDevice

  DEFERRED_LIBRARY avutil, libavutil.so.57
  DEFERRED_ENTRY avutil, av_channel_layout_copy
  DEFERRED_ENTRY avutil, av_channel_layout_default
  DEFERRED_ENTRY avutil, av_channel_layout_uninit
  DEFERRED_ENTRY avutil, av_dict_free
  DEFERRED_ENTRY avutil, av_dict_get
  DEFERRED_ENTRY avutil, av_dict_set
  DEFERRED_ENTRY avutil, av_frame_alloc
  DEFERRED_ENTRY avutil, av_frame_free
  DEFERRED_ENTRY avutil, av_frame_unref
  DEFERRED_ENTRY avutil, av_free
  DEFERRED_ENTRY avutil, av_freep
  DEFERRED_ENTRY avutil, av_log_set_level
  DEFERRED_ENTRY avutil, av_malloc
  DEFERRED_ENTRY avutil, av_rescale_q
  DEFERRED_ENTRY avutil, av_strerror

  DEFERRED_LIBRARY swresample, libswresample.so.4
  DEFERRED_ENTRY swresample, swr_alloc_set_opts2
  DEFERRED_ENTRY swresample, swr_convert
  DEFERRED_ENTRY swresample, swr_free
  DEFERRED_ENTRY swresample, swr_get_out_samples
  DEFERRED_ENTRY swresample, swr_init

  DEFERRED_LIBRARY avcodec, libavcodec.so.59
  DEFERRED_ENTRY avcodec, av_packet_alloc
  DEFERRED_ENTRY avcodec, av_packet_free
  DEFERRED_ENTRY avcodec, av_packet_unref
  DEFERRED_ENTRY avcodec, avcodec_alloc_context3
  DEFERRED_ENTRY avcodec, avcodec_flush_buffers
  DEFERRED_ENTRY avcodec, avcodec_free_context
  DEFERRED_ENTRY avcodec, avcodec_open2
  DEFERRED_ENTRY avcodec, avcodec_parameters_to_context
  DEFERRED_ENTRY avcodec, avcodec_receive_frame
  DEFERRED_ENTRY avcodec, avcodec_send_packet

  DEFERRED_LIBRARY avformat, libavformat.so.59
  DEFERRED_ENTRY avformat, av_find_best_stream
  DEFERRED_ENTRY avformat, av_read_frame
  DEFERRED_ENTRY avformat, av_seek_frame
  DEFERRED_ENTRY avformat, avformat_alloc_context
  DEFERRED_ENTRY avformat, avformat_close_input
  DEFERRED_ENTRY avformat, avformat_find_stream_info
  DEFERRED_ENTRY avformat, avformat_open_input
  DEFERRED_ENTRY avformat, avio_alloc_context
  DEFERRED_ENTRY avformat, avio_context_free

  DEFERRED_LIBRARY freetype, libfreetype.so.6
  DEFERRED_ENTRY freetype, FT_Done_Face
  DEFERRED_ENTRY freetype, FT_Get_Char_Index
  DEFERRED_ENTRY freetype, FT_GlyphSlot_Embolden
  DEFERRED_ENTRY freetype, FT_GlyphSlot_Oblique
  DEFERRED_ENTRY freetype, FT_Init_FreeType
  DEFERRED_ENTRY freetype, FT_Load_Glyph
  DEFERRED_ENTRY freetype, FT_New_Memory_Face
  DEFERRED_ENTRY freetype, FT_Outline_Get_CBox
  DEFERRED_ENTRY freetype, FT_Render_Glyph
  DEFERRED_ENTRY freetype, FT_Select_Charmap
  DEFERRED_ENTRY freetype, FT_Set_Pixel_Sizes

  DEFERRED_LIBRARY fontconfig, libfontconfig.so.1
  DEFERRED_ENTRY fontconfig, FcFini
  DEFERRED_ENTRY fontconfig, FcFontList
  DEFERRED_ENTRY fontconfig, FcFontSetDestroy
  DEFERRED_ENTRY fontconfig, FcInit
  DEFERRED_ENTRY fontconfig, FcObjectSetBuild
  DEFERRED_ENTRY fontconfig, FcObjectSetDestroy
  DEFERRED_ENTRY fontconfig, FcPatternAddBool
  DEFERRED_ENTRY fontconfig, FcPatternCreate
  DEFERRED_ENTRY fontconfig, FcPatternDestroy
  DEFERRED_ENTRY fontconfig, FcPatternGetDouble
  DEFERRED_ENTRY fontconfig, FcPatternGetInteger
  DEFERRED_ENTRY fontconfig, FcPatternGetString
  DEFERRED_ENTRY fontconfig, FcWeightToOpenTypeDouble

  DEFERRED_LIBRARY soundtouch, libSoundTouchDll.so.1
  DEFERRED_ENTRY soundtouch, soundtouch_clear
  DEFERRED_ENTRY soundtouch, soundtouch_createInstance
  DEFERRED_ENTRY soundtouch, soundtouch_destroyInstance
  DEFERRED_ENTRY soundtouch, soundtouch_flush
  DEFERRED_ENTRY soundtouch, soundtouch_putSamples
  DEFERRED_ENTRY soundtouch, soundtouch_receiveSamples
  DEFERRED_ENTRY soundtouch, soundtouch_setChannels
  DEFERRED_ENTRY soundtouch, soundtouch_setPitch
  DEFERRED_ENTRY soundtouch, soundtouch_setSampleRate

  // TagLib: C++ entries by their mangled names. Its headers' inline code
  // refers to none of its data, so every use is a call.
  DEFERRED_LIBRARY tag, libtag.so.1
  DEFERRED_ENTRY tag, _ZN6TagLib10ByteVectorC1EPKc
  DEFERRED_ENTRY tag, _ZN6TagLib10ByteVectorC1EPKcj
  DEFERRED_ENTRY tag, _ZN6TagLib10ByteVectorC1ERKS0_
  DEFERRED_ENTRY tag, _ZN6TagLib10ByteVectorD1Ev
  DEFERRED_ENTRY tag, _ZN6TagLib10FileStreamC1EPKcb
  DEFERRED_ENTRY tag, _ZN6TagLib16ByteVectorStreamC1ERKNS_10ByteVectorE
  DEFERRED_ENTRY tag, _ZN6TagLib3MP44FileC1EPNS_8IOStreamEbNS_15AudioProperties9ReadStyleE
  DEFERRED_ENTRY tag, _ZN6TagLib3MP44FileD1Ev
  DEFERRED_ENTRY tag, _ZN6TagLib3MP44ItemD1Ev
  DEFERRED_ENTRY tag, _ZN6TagLib3MP48CoverArtD1Ev
  DEFERRED_ENTRY tag, _ZN6TagLib4MPEG4File8ID3v2TagEb
  DEFERRED_ENTRY tag, _ZN6TagLib4MPEG4FileC1EPNS_8IOStreamEPNS_5ID3v212FrameFactoryEbNS_15AudioProperties9ReadStyleE
  DEFERRED_ENTRY tag, _ZN6TagLib4MPEG4FileD1Ev
  DEFERRED_ENTRY tag, _ZN6TagLib5ID3v212FrameFactory8instanceEv
  DEFERRED_ENTRY tag, _ZN6TagLib5ID3v220AttachedPictureFrameC1ERKNS_10ByteVectorE
  DEFERRED_ENTRY tag, _ZN6TagLib5ID3v220AttachedPictureFrameD1Ev
  DEFERRED_ENTRY tag, _ZN6TagLib6StringC1EPKcNS0_4TypeE
  DEFERRED_ENTRY tag, _ZN6TagLib6StringD1Ev
  DEFERRED_ENTRY tag, _ZN6TagLib7FileRefC1EPNS_8IOStreamEbNS_15AudioProperties9ReadStyleE
  DEFERRED_ENTRY tag, _ZN6TagLib7FileRefD1Ev
  DEFERRED_ENTRY tag, _ZNK6TagLib10ByteVector4dataEv
  DEFERRED_ENTRY tag, _ZNK6TagLib10ByteVector4sizeEv
  DEFERRED_ENTRY tag, _ZNK6TagLib10ByteVectorltERKS0_
  DEFERRED_ENTRY tag, _ZNK6TagLib10FileStream6isOpenEv
  DEFERRED_ENTRY tag, _ZNK6TagLib15AudioProperties15lengthInSecondsEv
  DEFERRED_ENTRY tag, _ZNK6TagLib3MP43Tag4itemERKNS_6StringE
  DEFERRED_ENTRY tag, _ZNK6TagLib3MP43Tag8containsERKNS_6StringE
  DEFERRED_ENTRY tag, _ZNK6TagLib3MP44File3tagEv
  DEFERRED_ENTRY tag, _ZNK6TagLib3MP44Item14toCoverArtListEv
  DEFERRED_ENTRY tag, _ZNK6TagLib3MP48CoverArt4dataEv
  DEFERRED_ENTRY tag, _ZNK6TagLib3MP48CoverArt6formatEv
  DEFERRED_ENTRY tag, _ZNK6TagLib4File7isValidEv
  DEFERRED_ENTRY tag, _ZNK6TagLib4MPEG4File11hasID3v2TagEv
  DEFERRED_ENTRY tag, _ZNK6TagLib5ID3v220AttachedPictureFrame7pictureEv
  DEFERRED_ENTRY tag, _ZNK6TagLib5ID3v220AttachedPictureFrame8mimeTypeEv
  DEFERRED_ENTRY tag, _ZNK6TagLib5ID3v23Tag12frameListMapEv
  DEFERRED_ENTRY tag, _ZNK6TagLib5ID3v25Frame6renderEv
  DEFERRED_ENTRY tag, _ZNK6TagLib6String6to8BitB5cxx11Eb
  DEFERRED_ENTRY tag, _ZNK6TagLib6String7isEmptyEv
  DEFERRED_ENTRY tag, _ZNK6TagLib7FileRef15audioPropertiesEv
  DEFERRED_ENTRY tag, _ZNK6TagLib7FileRef3tagEv
  DEFERRED_ENTRY tag, _ZNK6TagLib7FileRef6isNullEv

  DEFERRED_LIBRARY cdio, libcdio.so.19
  DEFERRED_ENTRY cdio, cdio_destroy
  DEFERRED_ENTRY cdio, cdio_free_device_list
  DEFERRED_ENTRY cdio, cdio_get_devices
  DEFERRED_ENTRY cdio, cdio_get_first_track_num
  DEFERRED_ENTRY cdio, cdio_get_num_tracks
  DEFERRED_ENTRY cdio, cdio_get_track_format
  DEFERRED_ENTRY cdio, cdio_get_track_last_lsn
  DEFERRED_ENTRY cdio, cdio_get_track_lba
  DEFERRED_ENTRY cdio, cdio_get_track_lsn
  DEFERRED_ENTRY cdio, cdio_log_set_handler
  DEFERRED_ENTRY cdio, cdio_open
  DEFERRED_ENTRY cdio, cdio_open_cue
  DEFERRED_ENTRY cdio, cdio_read_audio_sectors

  DEFERRED_LIBRARY kissfft, libkissfft-float.so.131
  DEFERRED_ENTRY kissfft, kiss_fftr
  DEFERRED_ENTRY kissfft, kiss_fftr_alloc

  // Assimp, through its C interface: models of other formats than the
  // engine's own.
  DEFERRED_LIBRARY assimp, libassimp.so.5
  DEFERRED_ENTRY assimp, aiCreatePropertyStore
  DEFERRED_ENTRY assimp, aiGetErrorString
  DEFERRED_ENTRY assimp, aiGetMaterialColor
  DEFERRED_ENTRY assimp, aiGetMaterialTexture
  DEFERRED_ENTRY assimp, aiImportFileExWithProperties
  DEFERRED_ENTRY assimp, aiIsExtensionSupported
  DEFERRED_ENTRY assimp, aiReleaseImport
  DEFERRED_ENTRY assimp, aiReleasePropertyStore
  DEFERRED_ENTRY assimp, aiSetImportPropertyFloat
  DEFERRED_ENTRY assimp, aiSetImportPropertyInteger

  // The container opener the sound and movie decoders share.
  DEFERRED_ENTRY avformat, avformat_free_context

  // Video and webcam: what the movie players call beyond the sound's
  // entries above, and the picture scaler.
  DEFERRED_ENTRY openal, alSourceRewind
  DEFERRED_ENTRY avutil, av_dict_set_int
  DEFERRED_ENTRY avutil, av_frame_move_ref
  DEFERRED_ENTRY avutil, av_rescale
  DEFERRED_ENTRY avcodec, avcodec_find_decoder
  DEFERRED_ENTRY avcodec, avcodec_get_name
  DEFERRED_ENTRY avformat, av_guess_frame_rate
  DEFERRED_LIBRARY swscale, libswscale.so.6
  DEFERRED_ENTRY swscale, sws_freeContext
  DEFERRED_ENTRY swscale, sws_getCachedContext
  DEFERRED_ENTRY swscale, sws_scale
  // Movie writing.
  DEFERRED_ENTRY avutil, av_frame_get_buffer
  DEFERRED_ENTRY avutil, av_frame_make_writable
  DEFERRED_ENTRY avcodec, av_packet_rescale_ts
  DEFERRED_ENTRY avcodec, avcodec_find_encoder
  DEFERRED_ENTRY avcodec, avcodec_parameters_from_context
  DEFERRED_ENTRY avcodec, avcodec_receive_packet
  DEFERRED_ENTRY avcodec, avcodec_send_frame
  DEFERRED_ENTRY avformat, av_interleaved_write_frame
  DEFERRED_ENTRY avformat, av_write_trailer
  DEFERRED_ENTRY avformat, avformat_alloc_output_context2
  DEFERRED_ENTRY avformat, avformat_new_stream
  DEFERRED_ENTRY avformat, avformat_write_header
  DEFERRED_ENTRY avformat, avio_closep
  DEFERRED_ENTRY avformat, avio_open2
  // Capture devices' frames converted to RGB24.
  DEFERRED_LIBRARY v4lconvert, libv4lconvert.so.0
  DEFERRED_ENTRY v4lconvert, v4lconvert_convert
  DEFERRED_ENTRY v4lconvert, v4lconvert_create
  DEFERRED_ENTRY v4lconvert, v4lconvert_destroy
  // MD5 digests (scripts' md5 and io.file_md5, thumbnail names).
  DEFERRED_LIBRARY crypto, libcrypto.so.3
  DEFERRED_ENTRY crypto, EVP_DigestFinal_ex
  DEFERRED_ENTRY crypto, EVP_DigestInit_ex2
  DEFERRED_ENTRY crypto, EVP_DigestUpdate
  DEFERRED_ENTRY crypto, EVP_MD_CTX_free
  DEFERRED_ENTRY crypto, EVP_MD_CTX_new
  DEFERRED_ENTRY crypto, EVP_MD_fetch
  // GIF pictures.
  DEFERRED_LIBRARY gif, libgif.so.7
  DEFERRED_ENTRY gif, DGifCloseFile
  DEFERRED_ENTRY gif, DGifGetExtension
  DEFERRED_ENTRY gif, DGifGetExtensionNext
  DEFERRED_ENTRY gif, DGifGetImageDesc
  DEFERRED_ENTRY gif, DGifGetLine
  DEFERRED_ENTRY gif, DGifGetRecordType
  DEFERRED_ENTRY gif, DGifOpen
)");

#endif
