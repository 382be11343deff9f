// The product's name, maker and copyright as plain macros, so that the version
// resources of the executables and ProductSettings.h share one text.
#pragma once

#define KESTRIX_PRODUCT_NAME "Kestrix"
#define KESTRIX_COMPANY "Kestrix"
#define KESTRIX_AUTHOR "Kestrix 开发组"
#define KESTRIX_COPYRIGHT "Copyright (C) 2026 Kestrix 开发组"
#define KESTRIX_APP_DESCRIPTION "Kestrix 反病毒与系统安全"
#define KESTRIX_CLI_DESCRIPTION "Kestrix 命令行扫描工具"
