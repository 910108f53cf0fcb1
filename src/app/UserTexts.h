#pragma once
// The user texts that several components show: load indicator, batch download, delete confirmations, tile
// placeholders and menu titles. Each is one localized text in the order Turkish;English;Arabic[;French;Spanish],
// picked by Localizer::Translate; "\n" is a line break.

#include <string_view>

// Load indicator, batch download.
inline constexpr std::string_view CONFIRM_NO_INTERNET =
    "İnternet bağlantısı yok!;"
    "No internet connection!;"
    "لا اتصال بالإنترنت!;"
    "Pas de connexion Internet!;"
    "No hay conexión a Internet!";
// Load indicator.
inline constexpr std::string_view CONFIRM_CANT_LOAD_THE_DATA =
    "Mekan dosyası indirilemedi!;"
    "Can't load the data file!;"
    "لا يمكن تحميل ملف البيانات!;"
    "Impossible de charger le fichier de données!;"
    "No se puede cargar el archivo de datos!";
// Load indicator.
inline constexpr std::string_view CONFIRM_DOWNLOAD_ERROR =
    "İndirme hatası!;"
    "Download error!;"
    "خطأ في التحميل!;"
    "Erreur de téléchargement!;"
    "Descargar error!";
// The renderer's tile placeholder.
inline constexpr std::string_view CONFIRM_DOWNLOAD_ERROR_2 =
    "İndirme\nHatası!;"
    "Download\nError!;"
    "خطأ في التحميل!;"
    "Télécharger\nErreur!;"
    "Descarga\nEl error!";
// Load indicator.
inline constexpr std::string_view CONFIRM_CONNECTING =
    "Bağlanılıyor;"
    "Connecting;"
    "جارى الاتصال;"
    "Connexion;"
    "Conexión";
// Load indicator, batch download.
inline constexpr std::string_view CONFIRM_DOWNLOADING =
    "İndiriliyor...;"
    "Downloading...;"
    "جارى التنزيل...;"
    "Télécharger...;"
    "Descarga...";
// The renderer's tile placeholder.
inline constexpr std::string_view CONFIRM_DOWNLOADING_2 =
    "indiriliyor...;"
    "downloading...;"
    "جارى التنزيل...;"
    "télécharger...;"
    "descarga...";
// Load indicator.
inline constexpr std::string_view CONFIRM_LOAD_ERROR =
    "Yükleme hatası!;"
    "Load error!;"
    "خطأ في التحميل!;"
    "Erreur de chargement!;"
    "Error de carga!";
// Load indicator, menu screen.
inline constexpr std::string_view CONFIRM_LOADING =
    "Yükleniyor...;"
    "Loading...;"
    "جارى التحميل...;"
    "Chargement...;"
    "Descarga...";
// Load-error dialogs of the site visit.
inline constexpr std::string_view CONFIRM_LOW_STORAGE =
    "Cihazınızın hafızası dolmuş!\nYer açıp tekrar deneyiniz.;"
    "Low on storage space!\nPlease delete some files and try again later.;"
    "مساحة التحميل منخفضة!\nيرجى حذف بعض الملفات أولًا قبل إعادة المحاولة.";
// Load-error dialogs of the site visit.
inline constexpr std::string_view CONFIRM_NOT_RESPONDING =
    "Şu anda sunucu cevap vermiyor!\nLütfen bir süre sonra tekrar deneyin.;"
    "The server is not responding right now!\nPlease try again later.;"
    "لا يمكن الإتصال بالخادم الآن!\nيرجى المحاولة مرة أخرى لاحقا.";
// Load-error dialogs of the site visit.
inline constexpr std::string_view CONFIRM_FILE_NOT_FOUND =
    "Dosya bulunamadı!\nLütfen geliştiriciye haber veriniz.;"
    "File not found!\nPlease inform the developer.;"
    "لم يتم العثور على الملف!\nيرجى الإبلاغ عن الخطأ.";
// Delete confirmation.
inline constexpr std::string_view CONFIRM_DELETE_CITY =
    "Bu şehir için indirilen dosyalar silinsin mi?;"
    "Delete downloaded files for this city?;"
    "حذف الملفات المحملة لهذه المدينة؟";
// Delete confirmation.
inline constexpr std::string_view CONFIRM_DELETE_COUNTRY =
    "Bu ülke için indirilen dosyalar silinsin mi?;"
    "Delete downloaded files for this country?;"
    "حذف الملفات المحملة لهذه الدولة؟";
// Delete confirmation.
inline constexpr std::string_view CONFIRM_DELETE_SITE =
    "Bu mekan için indirilen dosyalar silinsin mi?;"
    "Delete downloaded files for this site?;"
    "حذف الملفات المحملة لهذا المكان؟";
// Viewer delete confirmation.
inline constexpr std::string_view CONFIRM_DELETE_VIEWER =
    "Bu gözlük silinsin mi?;"
    "Delete this viewer?;"
    "هل تريد حذف هذا المشاهد؟";
// Delete confirmation.
inline constexpr std::string_view CONFIRM_DELETE_CATEGORY =
    "Bu kategori için indirilen dosyalar silinsin mi?;"
    "Delete downloaded files for this category?;"
    "حذف الملفات المحملة لهذا التصنيف؟";
// Delete confirmation inside a site.
inline constexpr std::string_view CONFIRM_DELETE_SITE_2 =
    "İndirilen mekan dosyaları silinsin mi?;"
    "Delete downloaded files for this site?;"
    "حذف الملفات المحملة لهذا المكان؟";
// Batch download.
inline constexpr std::string_view CONFIRM_REMAINING = "Kalan:;Remaining:;المتبقي:";
// Batch download.
inline constexpr std::string_view CONFIRM_SIZE = "Boyut:;Size:;الحجم:";
// Batch download.
inline constexpr std::string_view CONFIRM_EMPTY_SPACE = "Boş Alan:;Empty Space:;مساحة الذاكرة الفارغة:";
// Batch download.
inline constexpr std::string_view CONFIRM_NO_SPACE =
    "Diskte yer kalmadı!;"
    "Not enough space left on disk!;"
    "لا يوجد مساحة فارغة متبقية على القرص الصلب!";
// Label of the delete button in the confirmation.
inline constexpr std::string_view CONFIRM_DELETE = "Sil;Delete;حذف";
// Menu screen.
inline constexpr std::string_view TITLE_STEREOSCOPIC = "Stereoskopik;Stereoscopic;العرض المجسم";
// Menu screen.
inline constexpr std::string_view TITLE_VR_CHOICE =
    "VR - Sanal Gerçeklik;"
    "VR - Virtual Reality;"
    "الواقع الافتراضي";
