# The native test build runs with AddressSanitizer and UndefinedBehaviorSanitizer;
# every target of the tree gets them so that containers cross library edges safely.
if(KESTRIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
